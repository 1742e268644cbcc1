#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

// The date box of the windows: ISO dates (yyyy-MM-dd), the workstation date
// format of this system, with a calendar pop-up.
//
// Typing is plain line editing: arrived in, the box holds its whole date
// selected (select_on_entry) and the clerk types over it, with or without
// separators ("2026-12-20", "2026/12/20", "20261220"); one part selected and
// typed over changes that part, and a whole date typed over a part is that
// date. The up and down arrows still step the part under the cursor. A key
// typed in the calendar pop-up closes it and is typed into the box. The typed text is read when the box is left, when Enter is
// pressed in it and before a command uses it (confirmTyped / confirmAll):
// a date that exists becomes the box's date and is shown as yyyy-MM-dd; one
// that does not ("2026-13-45", "2026-02-30", "2026-1") is refused with a
// message naming the box by its label, and the box goes back to the date it
// held. So the date a statement reads is always the date shown.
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

    // The name of the box in messages; by default the text of the label
    // that names it (its buddy or its form-layout label), else "日期".
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const;

    // A typed date: "yyyy-M-d" with "-", "/", "." (also full-width) or
    // 年月日 between the parts, or "yyyyMMdd"; nothing when the text is no
    // date that exists.
    static std::optional<QDate> parseTyped(const QString &text);

    // Takes the typed text into the box: true when the box holds the date
    // it shows; false after refusing text that is no date (message shown,
    // the box back at its date, the focus in it).
    bool confirmTyped();
    // confirmTyped on every date box under `root` that is being typed into;
    // false at the first refusal.
    static bool confirmAll(QWidget *root);

    // Text typed and not yet taken.
    bool isTyping() const { return m_typing; }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    class CalendarKeys;
    void beginTyping();
    std::optional<QDate> typedDate() const;
    // The calendar pop-up in Chinese, its keys typed into the box.
    void prepareCalendar();
    void typeFromCalendar(QKeyEvent *e);
    void refuse(const QString &typed, bool later);
    void takeDate(const QDate &d);
    void followTyped();
    bool m_typing = false;
    bool m_following = false;
    QDate m_before; // the date when the typing began
    QString m_head, m_tail; // the text before and after the part typed over
    bool m_refusing = false;
    QString m_caption;
};
