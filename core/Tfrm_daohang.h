#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The navigation panel 导航: nine sections of picture and text buttons, each
// running the handler of one main-menu item, so a button does exactly what
// its item does (log row included), is enabled when its item is and shown
// when its item is (the operator's role); a section without a shown button
// goes too.
class Tfrm_daohang : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_daohang(QWidget *owner = nullptr);

    // Opens (or brings forward) the panel in the main window at 0,0 with its
    // size 926 x 587.
    static Tfrm_daohang *open(QWidget *owner);

    // Shows the section of a section button (bt_cg ... bt_sys).
    void chooseSection(const QString &sectionButton);
    // What a command button does: its menu item's handler, when enabled.
    void runButton(const QString &buttonName);

    static QString menuItemOf(const QString &buttonName);

private:
    void syncEnabled();
    // Hides the section buttons and the column headings (lb_rep_cg ...)
    // without a shown command button; when the section on view has none,
    // the first section that has one comes in.
    void syncSections();

    QString m_section = QStringLiteral("cg");
};

extern Tfrm_daohang *frm_daohang;
