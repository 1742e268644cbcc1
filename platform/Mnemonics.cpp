#include "platform/Mnemonics.h"

#include <QAbstractButton>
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
        if (k.isNull())
            continue;
        QAbstractButton *&o = owner[k];
        if (!o)
            o = b;
        else if (o != b)
            b->setText(withoutKey(b->text()));
    }
}

} // namespace mnemonics
