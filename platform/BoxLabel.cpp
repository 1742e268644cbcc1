/*
 * Works out what to call an input box in a message by finding the label beside it and cleaning
 * that label's text. An explicit buddy anywhere in the window wins over any position in a layout.
 */
#include "platform/BoxLabel.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Bracketed parts go first, then the accelerator mark and the colons: "&Price [net]:" becomes
// "Price :" and then "Price". The last trim is needed for the space that stood before the colon.
QString labelName(const QLabel *l)
{
    QString t = l->text();
    t.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QChar(0xFF1A)) || t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

const QLabel *labelOf(const QWidget *w)
{
    const QWidget *top = w->window();
    for (const QLabel *l : top->findChildren<QLabel *>())
        if (l->buddy() == w)
            return l;
    for (const QLayout *lay : top->findChildren<QLayout *>()) {
        if (auto *f = qobject_cast<const QFormLayout *>(lay)) {
            if (auto *l = qobject_cast<const QLabel *>(f->labelForField(const_cast<QWidget *>(w))))
                return l;
        } else if (auto *g = qobject_cast<const QGridLayout *>(lay)) {
            // A negative index means the box is not directly in this grid; the search goes on with
            // the next layout.
            const int i = g->indexOf(w);
            if (i < 0)
                continue;
            int row, col, rs, cs;
            g->getItemPosition(i, &row, &col, &rs, &cs);
            // Empty cells are skipped, but the first widget to the left decides: if it is not a
            // label, the result is null and no other layout is tried.
            for (int c = col - 1; c >= 0; --c)
                if (QLayoutItem *it = g->itemAtPosition(row, c); it && it->widget())
                    return qobject_cast<const QLabel *>(it->widget());
        } else if (auto *b = qobject_cast<const QBoxLayout *>(lay)) {
            const int i = b->indexOf(w);
            // i > 0 rules out both a box that is absent (-1) and one that comes first. A spacer or
            // nested layout in front has no widget, so the search continues.
            if (i > 0 && b->itemAt(i - 1)->widget())
                return qobject_cast<const QLabel *>(b->itemAt(i - 1)->widget());
        }
    }
    return nullptr;
}

} // namespace

namespace box_label {

QString of(const QWidget *w)
{
    const QLabel *l = labelOf(w);
    return l ? labelName(l) : QString();
}

} // namespace box_label
