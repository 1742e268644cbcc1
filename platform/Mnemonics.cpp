#include "platform/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace mnemonics {

namespace {

// The key of "&X" in a caption (upper case), or 0.
QChar keyOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return QChar();
}

// Whether the button belongs to `window` itself, not to a dialog it owns.
bool ownButton(const QAbstractButton *b, const QWidget *window)
{
    for (const QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
        if (p->isWindow())
            return false;
    return true;
}

QString withoutKey(QString text)
{
    static const QRegularExpression bracket(QStringLiteral("\\[&[^\\]]\\]"));
    text.remove(bracket);
    const int amp = int(text.indexOf(QLatin1Char('&')));
    if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != QLatin1Char('&'))
        text.remove(amp, 1);
    return text;
}

} // namespace

void resolve(QWidget *window, const QList<QAbstractButton *> &keep)
{
    QHash<QChar, QAbstractButton *> owner;
    for (QAbstractButton *b : keep)
        if (const QChar k = keyOf(b->text()); !k.isNull() && !owner.contains(k))
            owner.insert(k, b);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        const QChar k = keyOf(b->text());
        if (k.isNull() || !ownButton(b, window))
            continue;
        QAbstractButton *&o = owner[k];
        if (!o)
            o = b;
        else if (o != b) {
            b->setText(withoutKey(b->text()));
            // A tool-bar action's button takes its text from the action again on any change of it.
            if (auto *tool = qobject_cast<QToolButton *>(b); tool && tool->defaultAction())
                tool->defaultAction()->setIconText(b->text());
        }
    }
}

void complete(QWidget *window)
{
    if (!window)
        return;
    static const QRegularExpression bracket(QStringLiteral("\\[([A-Za-z0-9])\\]"));
    QList<QAbstractButton *> had;
    bool given = false;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!ownButton(b, window))
            continue;
        auto *tool = qobject_cast<QToolButton *>(b);
        QAction *action = tool ? tool->defaultAction() : nullptr;
        // An action that holds its key as a shortcut answers it itself.
        if (action && !action->shortcuts().isEmpty())
            continue;
        // A tool-bar action's button shows the action's text without its "&".
        const QString caption = action ? (action->iconText().contains(QLatin1Char('&')) ? action->iconText() : action->text())
                                       : b->text();
        if (!keyOf(caption).isNull()) {
            if (!keyOf(b->text()).isNull()) {
                had << b;
                continue;
            }
        } else if (!caption.contains(bracket)) {
            continue;
        }
        QString withKey = caption;
        if (keyOf(withKey).isNull())
            withKey.replace(bracket, QStringLiteral("[&\\1]"));
        if (action)
            action->setIconText(withKey);
        else
            b->setText(withKey);
        given = true;
    }
    if (given)
        resolve(window, had);
}

} // namespace mnemonics
