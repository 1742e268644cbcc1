#pragma once

#include <QDate>
#include <QDateEdit>

// The date box of the windows: ISO dates (yyyy-MM-dd), the workstation date
// format of this system, with a calendar pop-up. A date that does not exist
// ("2026-13-45", "2026-02-30") is refused with a message as it is typed or
// when the box is left, and the box goes back to the date it held before the
// typing began; it never turns into another date silently.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    explicit DateEdit(const QDate &date, QWidget *parent = nullptr);

    // The date as the statements send it: "yyyy-MM-dd".
    QString isoText() const;
    // Accepts "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; false (date unchanged) for anything else.
    bool setIsoText(const QString &text);

    // The caption of the box in messages (default "日期").
    void setCaption(const QString &caption) { m_caption = caption; }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void refuseLater(const QString &typed) const;
    bool m_refusing = false;
    mutable bool m_refusalPending = false;
    QDate m_before;
    QString m_caption = QStringLiteral("日期");
};
