#pragma once

#include <QDateEdit>

// The date box of the windows: ISO dates (yyyy-MM-dd), the workstation date
// format of this system, with a calendar pop-up.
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
};
