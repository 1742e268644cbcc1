#pragma once

class QApplication;

// The way from start-up to the main window.
//
// start_application() does what happens before the login, in order: the
// main window Tfrm_main (hidden), the six data modules with TDM's
// connections (config.ini, kzv_dataset, the current account set), the
// navigation panel. A connection error is shown in the standard error box
// and the start-up goes on; only db_connected decides whether a login
// follows. It runs without an event loop, so tests call it in-process.

struct StartupOutcome
{
    bool db_connected = false; // both connection steps got through
    bool terminate_requested = false; // a step asked the program to end
    // The login is offered only after a successful connection.
    bool offerLogin() const { return db_connected; }
};

StartupOutcome start_application();
// Frees the windows and modules made by start_application().
void finish_application();

// Shows the login modally and, when it completed, the main window and the
// event loop. Returns the program's exit code.
int run_program(QApplication &app);

// Asks the program to end (the login's cancel, a missing server entry, 新增帐套).
void request_terminate();
bool terminate_requested();
void reset_terminate_request();
