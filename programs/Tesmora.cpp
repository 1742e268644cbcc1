#include "launcher/TForm1.h"
#include "platform/FocusWay.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"
#include "platform/SelectOnEntry.h"
#include "platform/TypeAhead.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    install_qt_translations();
    program_windows::install();
    // The way through the window and its dialogs, as in the other programs.
    select_on_entry::install();
    type_ahead::install();
    focus_way::install();
    // The window hides into the notification area; only 关闭系统 ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 w;
    w.show();
    return app.exec();
}
