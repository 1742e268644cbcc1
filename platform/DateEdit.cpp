#include "platform/DateEdit.h"

#include "platform/MessageService.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

DateEdit::DateEdit(QWidget *parent)
    : DateEdit(QDate::currentDate(), parent)
{
}

DateEdit::DateEdit(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(QDate(1900, 1, 1));
    m_before = date;
}

QString DateEdit::isoText() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool DateEdit::setIsoText(const QString &text)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    setDate(d);
    return true;
}

QValidator::State DateEdit::validate(QString &input, int &pos) const
{
    const QValidator::State s = QDateEdit::validate(input, pos);
    // A key that would make the date impossible: the box drops it; tell why.
    if (s == QValidator::Invalid && hasFocus() && !m_refusing)
        refuseLater(input);
    return s;
}

void DateEdit::focusInEvent(QFocusEvent *e)
{
    if (!m_refusing && !m_refusalPending)
        m_before = date();
    QDateEdit::focusInEvent(e);
}

void DateEdit::focusOutEvent(QFocusEvent *e)
{
    // Text that is no whole date yet ("2026-02-3" is one, "2026-02-30" is
    // not) would be fixed up into another date on leaving.
    const QString typed = lineEdit()->text();
    if (!m_refusing && e->reason() != Qt::PopupFocusReason
        && !QDate::fromString(typed, QStringLiteral("yyyy-MM-dd")).isValid())
        refuseLater(typed);
    QDateEdit::focusOutEvent(e);
}

void DateEdit::refuseLater(const QString &typed) const
{
    if (m_refusalPending)
        return;
    m_refusalPending = true;
    QPointer<DateEdit> self(const_cast<DateEdit *>(this));
    QTimer::singleShot(0, self, [self, typed] {
        if (!self)
            return;
        self->m_refusing = true;
        msg::information(self->window(), QStringLiteral("提示"),
            QStringLiteral("%1“%2”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！").arg(self->m_caption, typed));
        self->setDate(self->m_before);
        self->setFocus();
        self->setSelectedSection(QDateTimeEdit::YearSection);
        self->m_refusing = false;
        self->m_refusalPending = false;
    });
}
