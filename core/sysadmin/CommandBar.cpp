#include "core/sysadmin/CommandBar.h"

#include "core/Action.h"
#include "platform/Typing.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>
#include <QToolBar>

namespace adminkit {

CommandBar::CommandBar(QWidget *window, QBoxLayout *layout)
    : m_window(window)
    , m_bar(new QToolBar(window))
{
    m_bar->setObjectName(QStringLiteral("ToolBar1"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_bar);
}

QAction *CommandBar::add(const QString &objectName, const QString &caption, const std::function<void()> &handler)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(objectName);
    // The button shows the caption without its '&' (a button's own Alt key
    // would be a second owner of the key); the action holds the key.
    if (const QKeySequence key = QKeySequence::mnemonic(caption); !key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    QWidget *window = m_window;
    QObject::connect(a, &QAction::triggered, window, [window, handler] {
        run_action(window, [&] {
            if (commit_typing(window))
                handler();
        });
    });
    m_bar->addAction(a);
    if (QWidget *button = m_bar->widgetForAction(a))
        button->setObjectName(QStringLiteral("tb_") + objectName);
    window->addAction(a);
    return a;
}

bool commit_typing(QWidget *window)
{
    return typing::finish(window);
}

} // namespace adminkit
