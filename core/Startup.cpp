#include "core/Startup.h"
#include "platform/BusyIndicator.h"
#include "platform/FocusWay.h"
#include "platform/SelectOnEntry.h"
#include "platform/TypeAhead.h"

#include "database/Procedures.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/Tfrm_daohang.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"

#include <QApplication>

namespace {

bool g_terminate = false;

} // namespace

void request_terminate()
{
    g_terminate = true;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->exit(0); // ends a running loop; no effect before it runs
}

bool terminate_requested()
{
    return g_terminate;
}

void reset_terminate_request()
{
    g_terminate = false;
}

StartupOutcome start_application()
{
    reset_terminate_request();
    // The account set's procedures are called by name from every document window.
    db::register_all_procedures();
    // Every box arrived in holds its content selected (one filter for the program).
    select_on_entry::install();
    type_ahead::install();
    // Tab in reading order, the first box focused, every button by its key.
    focus_way::install();
    db_connected = false;
    default_db_name.clear();

    frm_main = new Tfrm_main;

    create_data_modules();
    // An error of the connection steps is shown and the start-up goes on.
    run_action(nullptr, [] { DM->DataModuleCreate(); });

    Tfrm_daohang::open(frm_main);

    StartupOutcome o;
    o.db_connected = db_connected;
    o.terminate_requested = terminate_requested();
    return o;
}

void finish_application()
{
    FormRegistry::instance().closeAll();
    delete frm_main;
    frm_main = nullptr;
    destroy_data_modules();
}

int run_program(QApplication &app)
{
    busy::install();
    const StartupOutcome o = start_application();
    if (!o.offerLogin()) {
        finish_application();
        return 0;
    }
    {
        Tfrm_denglu login;
        login.exec();
    }
    int code = 0;
    if (!terminate_requested()) {
        frm_main->showMaximized();
        code = app.exec();
    }
    finish_application();
    return code;
}
