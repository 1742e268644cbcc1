/*
 * Builds a document window's toolbar, print menu and optional line menu, and switches their
 * commands by approval state and user rights. Clicks and menu picks go through one runner, which
 * settles pending typing before the handler starts. The toolbar action kept for each button is
 * what later shows or hides it. The rights pass works in layers: approval state or rights set a
 * base, then missing rights take commands away, so its steps must stay in order.
 */
#include "documents/DocumentCommands.h"

#include "core/Action.h"
#include "core/LoginContext.h"
#include "platform/Typing.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

DocumentCommands::DocumentCommands(QWidget *window, bool withLineMenu)
    : m_window(window)
    , m_toolBar(new QToolBar(window))
{
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    if (withLineMenu) {
        m_lineMenu = new QMenu(window);
        m_lineMenu->setObjectName(QStringLiteral("PopupMenu_main"));
    }
}

// True only when the handler ran to its end: ran is set after it returns, and stays false if
// typing::finish refuses, in which case the handler is not called.
bool run_command(QWidget *window, const std::function<void()> &handler)
{
    bool ran = false;
    run_action(window, [&] {
        if (typing::finish(window)) {
            handler();
            ran = true;
        }
    });
    return ran;
}

QToolButton *DocumentCommands::addButton(const QString &name, const QString &text, Handler handler)
{
    auto *b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The lambda copies the window pointer and handler instead of capturing this, and the window
    // as context object ends the connection when it is destroyed.
    if (handler)
        QObject::connect(b, &QToolButton::clicked, m_window, [w = m_window, handler] { run_command(w, handler); });
    // A widget placed in a QToolBar is shown and hidden through the action addWidget returns, so
    // that action is kept under its button.
    m_toolActions.insert(b, m_toolBar->addWidget(b));
    return b;
}

void DocumentCommands::addSeparator()
{
    m_toolBar->addSeparator();
}

void DocumentCommands::setCommandVisible(QToolButton *button, bool visible)
{
    if (QAction *a = m_toolActions.value(button))
        a->setVisible(visible);
}

bool DocumentCommands::isCommandVisible(QToolButton *button) const
{
    // A button not added through addButton yields a null action and counts as hidden.
    const QAction *a = m_toolActions.value(button);
    return a && a->isVisible();
}

DocumentCommands::PrintMenu DocumentCommands::addPrintMenu(
    QToolButton *printButton, Handler print, Handler preview, Handler design, bool separated)
{
    PrintMenu m;
    m.menu = new QMenu(printButton);
    m.menu->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this, &m](const char *name, const QString &text, Handler handler) {
        QAction *a = m.menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, m_window, [w = m_window, handler] { run_command(w, handler); });
        return a;
    };
    m.print = item("N_print", QStringLiteral("打印"), std::move(print));
    if (separated)
        m.menu->addSeparator();
    m.preview = item("N_prive", QStringLiteral("预览"), std::move(preview));
    m.design = item("N_sheji", QStringLiteral("设计"), std::move(design));
    printButton->setMenu(m.menu);
    // The button's main part still fires clicked; only its arrow opens the menu.
    printButton->setPopupMode(QToolButton::MenuButtonPopup);
    return m;
}

QAction *DocumentCommands::addMenuItem(const QString &name, const QString &text, Handler handler)
{
    // Needs an object constructed with withLineMenu true, as the constructor creates the menu only
    // then.
    QAction *a = m_lineMenu->addAction(text);
    a->setObjectName(name);
    if (handler)
        QObject::connect(a, &QAction::triggered, m_window, [w = m_window, handler] { run_command(w, handler); });
    return a;
}

void DocumentCommands::addMenuSeparator()
{
    m_lineMenu->addSeparator();
}

void apply_document_rights(DocumentCommands &commands, const RightsTargets &t, bool approved, RightsPass pass)
{
    auto enable = [](auto *command, bool on) {
        if (command)
            command->setEnabled(on);
    };
    // The right decides (Grant) or only takes away (DenyOnly).
    auto byRight = [&](auto *command, bool right) {
        // Outside Grant, a held right changes nothing: with right_excel true, an export command
        // already disabled stays disabled.
        if (pass == RightsPass::Grant || !right)
            enable(command, right);
    };
    if (pass == RightsPass::RecordList) {
        enable(t.approve, !approved);
        enable(t.add, right_add);
        enable(t.del, right_del);
        enable(t.save, right_edit);
    } else {
        for (QToolButton *b : { t.del, t.save, t.approve, t.addRow, t.delRow })
            enable(b, !approved);
        for (QAction *a : { t.addRowItem, t.delRowItem, t.saveItem })
            enable(a, !approved);
        byRight(t.add, right_add);
        // Must follow the approval step: on an unapproved document, delete and save were just
        // enabled and are disabled again here.
        if (!right_edit) {
            enable(t.del, false);
            enable(t.save, false);
            enable(t.saveItem, false);
        }
    }
    // Only ever hides the command; nothing here shows it again.
    if (!approved && !right_shf)
        commands.setCommandVisible(t.unapprove, false);
    byRight(t.select, right_select);
    byRight(t.excel, right_excel);
    for (QAction *a : t.printItems)
        byRight(a, right_print);
    byRight(t.print, right_print);
    if (!right_sh)
        enable(t.approve, false);
    if (!right_sheji)
        enable(t.design, false);
    if (!right_colset)
        enable(t.columns, false);
}
