/*
 * Keeps the text of line edits and combo boxes within a column's size. limit() stores the size and
 * field name as dynamic properties on the line edit itself, and the signal handlers, setText() and
 * fits() read them back from there. Typing is held by maxLength, while a longer value loaded
 * through setText() widens the box for a time and is refused by fits() at saving.
 */
#include "platform/TextLimits.h"

#include "database/ColumnSizes.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

#include <algorithm>

namespace textlimit {

namespace {

QString field_name(QString field)
{
    field = field.trimmed();
    while (field.endsWith(QChar(0xFF1A)) || field.endsWith(QLatin1Char(':')))
        field.chop(1);
    return field;
}

} // namespace

QString refusal(const QString &field, int max)
{
    return QStringLiteral("%1不能超过%2个字符，请重新录入！").arg(field_name(field)).arg(max);
}

void limit(QLineEdit *box, int max, const QString &field)
{
    // A size of 0 or less changes nothing, so a limit set earlier stays in force.
    if (!box || max <= 0)
        return;
    // Qt cuts text already in the box to a new maxLength, so a value that may be longer goes in
    // afterwards, through setText().
    box->setMaxLength(max);
    box->setProperty("zq_text_limit", max);
    box->setProperty("zq_text_limit_field", field_name(field));
    // Qt cuts typed or pasted text at maxLength; the operator is told.
    if (!box->property("zq_text_limit_note").toBool()) {
        // The flag keeps a second limit() on the same box from connecting the handlers twice; they
        // read the size from the property, so they follow the newer one.
        box->setProperty("zq_text_limit_note", true);
        QObject::connect(box, &QLineEdit::inputRejected, box, [box] {
            const int max = limitOf(box);
            if (max <= 0)
                return;
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                refusal(box->property("zq_text_limit_field").toString(), max), box);
        });
        // A box widened for a longer value (setText) takes its size again once the text fits.
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
            // With a limit of 10 and a loaded value of 14 characters, maxLength stays 14 until the
            // text is down to 10, then becomes 10.
            const int max = limitOf(box);
            if (max > 0 && box->maxLength() > max && text.size() <= max)
                box->setMaxLength(max);
        });
    }
}

void limit(QComboBox *box, int max, const QString &field)
{
    if (box && box->isEditable())
        limit(box->lineEdit(), max, field);
}

void limit(QLineEdit *box, db::Connection &c, const QString &table, const QString &column, const QString &field)
{
    limit(box, db::text_column_size(c, table, column), field);
}

void limit(QComboBox *box, db::Connection &c, const QString &table, const QString &column, const QString &field)
{
    limit(box, db::text_column_size(c, table, column), field);
}

int limitOf(const QLineEdit *box)
{
    return box ? box->property("zq_text_limit").toInt() : 0;
}

void setText(QLineEdit *box, const QString &value)
{
    if (!box)
        return;
    const int max = limitOf(box);
    // Must come before setText, which would cut the value at the old maxLength.
    if (max > 0)
        box->setMaxLength(std::max<int>(max, value.size()));
    box->setText(value);
}

void setText(QComboBox *box, const QString &value)
{
    if (!box)
        return;
    if (QLineEdit *e = box->lineEdit()) {
        setText(e, value);
        // The combo box's own edit text follows its line edit.
        if (box->currentText() != value)
            box->setEditText(value);
    } else {
        box->setEditText(value);
    }
}

bool fits(QWidget *parent, const QString &field, const QString &value, int max)
{
    if (max <= 0 || value.size() <= max)
        return true;
    msg::information(parent, QStringLiteral("提示"), refusal(field, max));
    return false;
}

bool fits(QWidget *parent, QLineEdit *box)
{
    // A null box passes, and so does one without a limit, as limitOf() gives 0.
    if (!box || fits(parent, box->property("zq_text_limit_field").toString(), box->text(), limitOf(box)))
        return true;
    box->setFocus();
    return false;
}

} // namespace textlimit
