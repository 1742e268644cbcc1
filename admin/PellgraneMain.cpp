/*
 * Builds the administration program in order: application object, translations and input helpers,
 * main window, data module, then start-up with login. The window is shown and the message loop
 * entered only when start-up does not answer Quit; Quit ends with exit code 0.
 */
#include "admin/PellgraneMain.h"

#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"
#include "platform/FocusWay.h"
#include "platform/SelectOnEntry.h"
#include "platform/TypeAhead.h"
#include "admin/TFrm_Pellgrane.h"
#include "common/ConfigIni.h"

#include <QApplication>

int run_pellgrane(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The title is the caption of the plain messages and the standard error box.
    QApplication::setApplicationName(admin::app_title());
    install_qt_translations();
    program_windows::install();
    select_on_entry::install();
    type_ahead::install();
    focus_way::install();
    TFrm_Pellgrane main;
    // Declared after the main window, so it is destroyed first and closes its connections while
    // the window still exists.
    TDM_zhtao dm(install_dir());
    set_DM_zhtao(&dm);
    if (dm.startup(&main) == TDM_zhtao::StartResult::Quit)
        return 0;
    main.showMaximized();
    return app.exec();
}
