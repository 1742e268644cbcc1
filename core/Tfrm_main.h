#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolButton;

// The main window: a multiple-document frame whose menu (built from the
// table in MenuTable) reaches every function; the status bar filled by the
// login; the button that brings back the navigation panel.
class Tfrm_main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfrm_main(QWidget *parent = nullptr);
    ~Tfrm_main() override;

    QMdiArea *mdiArea() const { return m_area; }
    QAction *menuAction(const QString &itemName) const;
    QMenu *menuGroup(const QString &groupName) const;

    // Runs the command of a menu item (what a click does). The navigation
    // panel and other windows call this; nothing happens for an item whose
    // window is not available.
    void menu_click(const QString &itemName);
    // Handlers other windows call by name.
    void m_920201Click() { menu_click(QStringLiteral("m_920201")); }
    void m_910607Click() { menu_click(QStringLiteral("m_910607")); }
    void m_910608Click() { menu_click(QStringLiteral("m_910608")); }
    // 先进先出明细表: reached by no menu item.
    void N21Click();

    // Status bar panels 0..4 (panel 1 has width 0).
    void setStatusPanel(int index, const QString &text);
    QString statusPanel(int index) const;

    // The first showing: completes the login context.
    void FormShow();
    // Brings back the navigation panel at 0,0 in its own size.
    void BitBtn1Click();

    // Enables each item whose window is registered; the others carry a
    // status tip saying they are not available yet.
    void refreshMenuState();
    // Shows only the menu items the logged-in operator's role has (and the
    // groups that keep a shown item); the login calls it. The navigation
    // panel's buttons follow their items.
    void applyRights();

    // Where the help file is looked for.
    static QString helpFilePath();
    static QString webAddress();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void openForm(const QString &formClass, const QString &logText, bool logAfter);
    void newAccountSet();
    void printerSetup();
    void openHelp();
    void openWebPage();
    void about();

    QMdiArea *m_area = nullptr;
    QToolButton *BitBtn1 = nullptr;
    QList<QLabel *> m_panels;
    bool m_firstShowDone = false;
};

extern Tfrm_main *frm_main;
