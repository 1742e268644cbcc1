#pragma once

// The administration program's start: main window, data module, start-up
// and login, then the message loop. Returns the exit code.
int run_pellgrane(int argc, char **argv);
