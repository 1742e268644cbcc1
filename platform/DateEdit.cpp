#include "platform/DateEdit.h"

#include "platform/BoxLabel.h"
#include "platform/CellInput.h"
#include "platform/MessageService.h"
#include "platform/SelectOnEntry.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// Keys that change the text: they are plain line editing while the clerk types.
bool isEditingKey(const QKeyEvent *e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo))
        return true;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

bool isCursorKey(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return e->matches(QKeySequence::SelectAll);
    }
}

} // namespace

// Keys typed in the calendar pop-up: printable ones go into the box.
class DateEdit::CalendarKeys : public QObject
{
public:
    explicit CalendarKeys(DateEdit *box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || m_box->isReadOnly())
            return false;
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString t = e->text();
        if (t.isEmpty() || !t.at(0).isPrint() || t.at(0).isSpace())
            return false;
        m_box->typeFromCalendar(e);
        return true;
    }

private:
    DateEdit *m_box;
};

DateEdit::DateEdit(QWidget *parent)
    : DateEdit(QDate::currentDate(), parent)
{
}

DateEdit::DateEdit(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    setDisplayFormat(kFormat);
    setCalendarPopup(true);
    setMinimumDate(QDate(1900, 1, 1));
    // The box's own cursor handling jumps to whole sections and puts the
    // text back as the cursor moves: typing is plain line editing here.
    QObject::disconnect(lineEdit(), SIGNAL(cursorPositionChanged(int,int)), this, nullptr);
    // A date picked or set from outside ends the typing.
    connect(this, &QDateTimeEdit::dateChanged, this, [this] {
        if (!m_following)
            m_typing = false;
    });
}

QString DateEdit::isoText() const
{
    return date().toString(kFormat);
}

bool DateEdit::setIsoText(const QString &text)
{
    const QDate d = QDate::fromString(text.left(10), kFormat);
    if (!d.isValid())
        return false;
    takeDate(d);
    return true;
}

QString DateEdit::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    const QString name = box_label::of(this);
    return name.isEmpty() ? QStringLiteral("日期") : name;
}

std::optional<QDate> DateEdit::parseTyped(const QString &text)
{
    return cell_input::typed_date(text);
}

std::optional<QDate> DateEdit::typedDate() const
{
    // The whole text, else what was typed over the part selected when the
    // typing began: a whole date typed over the year is that date.
    const QString t = lineEdit()->text();
    std::optional<QDate> d = parseTyped(t);
    if (!d && t.size() > m_head.size() + m_tail.size() && t.startsWith(m_head) && t.endsWith(m_tail))
        d = parseTyped(t.mid(m_head.size(), t.size() - m_head.size() - m_tail.size()));
    if (d && (*d < minimumDate() || *d > maximumDate()))
        return std::nullopt;
    return d;
}

void DateEdit::takeDate(const QDate &d)
{
    m_typing = false;
    setDate(d);
    // The same date again leaves the text as typed: show it as the box writes it.
    if (lineEdit()->text() != d.toString(kFormat))
        lineEdit()->setText(d.toString(kFormat));
}

void DateEdit::followTyped()
{
    // Whenever the text typed so far is a date, it is the box's date at once
    // (the text stays as typed until the box is left): a command run from a
    // shortcut in the middle of the typing reads the date shown.
    const std::optional<QDate> d = typedDate();
    if (!d || *d == date())
        return;
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    m_following = true;
    setDate(*d);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
    m_following = false;
}

bool DateEdit::confirmTyped()
{
    if (!m_typing)
        return true;
    const std::optional<QDate> d = typedDate();
    if (d) {
        takeDate(*d);
        return true;
    }
    refuse(lineEdit()->text(), false);
    return false;
}

bool DateEdit::confirmAll(QWidget *root)
{
    if (!root)
        return true;
    for (DateEdit *d : root->findChildren<DateEdit *>())
        if (d->isTyping() && !d->confirmTyped())
            return false;
    return true;
}

void DateEdit::refuse(const QString &typed, bool later)
{
    // Back to the date the box held before the typing, shown as it is read.
    m_typing = false;
    setDate(m_before);
    lineEdit()->setText(m_before.toString(kFormat));
    const QString text = QStringLiteral("%1“%2”不是有效的日期，请重新输入（如 2026-03-15 或 20260315）！")
                             .arg(caption(), typed.trimmed());
    auto tell = [text](DateEdit *self) {
        self->m_refusing = true;
        msg::information(self->window(), QStringLiteral("提示"), text);
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
        self->m_refusing = false;
    };
    if (!later) {
        tell(this);
        return;
    }
    // Left by a click or Tab: tell once the focus change is over.
    m_refusing = true;
    QPointer<DateEdit> self(this);
    QTimer::singleShot(0, this, [self, tell] {
        if (self)
            tell(self);
    });
}

QValidator::State DateEdit::validate(QString &input, int &pos) const
{
    // While the clerk types, any text may stand until it is taken.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void DateEdit::fixup(QString &input) const
{
    if (!m_typing)
        QDateEdit::fixup(input);
}

void DateEdit::beginTyping()
{
    m_before = date();
    m_typing = true;
    // What stays of the text around the part typed over.
    const QLineEdit *l = lineEdit();
    const QString t = l->text();
    const int start = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    const int end = l->hasSelectedText() ? start + int(l->selectedText().size()) : start;
    m_head = t.left(start);
    m_tail = t.mid(end);
}

void DateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F4 || ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)))
        prepareCalendar();
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(e);
        return;
    }
    if (isEditingKey(e)) {
        if (!m_typing)
            beginTyping();
        QCoreApplication::sendEvent(lineEdit(), e);
        followTyped();
        return;
    }
    if (isCursorKey(e)) {
        QCoreApplication::sendEvent(lineEdit(), e);
        return;
    }
    if (m_typing) {
        switch (e->key()) {
        case Qt::Key_Escape:
            // Give up the typing: the box shows its date again.
            m_typing = false;
            setDate(m_before);
            lineEdit()->setText(m_before.toString(kFormat));
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!confirmTyped()) {
                e->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        // The arrows step the part under the cursor: year, month or day.
        const int pos = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
        const int start = pos <= 4 ? 0 : pos <= 7 ? 5 : 8;
        lineEdit()->setCursorPosition(start);
        QMetaObject::invokeMethod(this, "_q_editorCursorPositionChanged", Q_ARG(int, -1), Q_ARG(int, start));
    }
    QDateEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent *e)
{
    QDateEdit::focusInEvent(e);
    // Arrived in (Tab, Enter, the window's opening): the whole date, typed over at once.
    if (select_on_entry::arrived(this))
        lineEdit()->selectAll();
}

void DateEdit::mousePressEvent(QMouseEvent *e)
{
    prepareCalendar();
    QDateEdit::mousePressEvent(e);
}

void DateEdit::prepareCalendar()
{
    QCalendarWidget *c = calendarWidget();
    if (!c || c->property("zq_prepared").toBool())
        return;
    c->setProperty("zq_prepared", true);
    // Month and day names in Chinese, the week from Monday.
    c->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // The calendar's own typing (a date in the workstation's long format,
    // read as the year 630 from "20260630") is off: a key typed in the
    // pop-up closes it and goes into the box, where the typed date is read
    // like any other.
    c->setDateEditEnabled(false);
    auto *view = c->findChild<QAbstractItemView *>();
    auto *filter = new CalendarKeys(this);
    c->installEventFilter(filter);
    if (view)
        view->installEventFilter(filter);
}

void DateEdit::typeFromCalendar(QKeyEvent *e)
{
    if (QCalendarWidget *c = calendarWidget())
        c->window()->hide();
    setFocus(Qt::PopupFocusReason);
    if (!m_typing)
        lineEdit()->selectAll();
    keyPressEvent(e);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Tab leaves the box (not its next part), as in every other box.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::focusOutEvent(QFocusEvent *e)
{
    if (m_typing && !m_refusing && e->reason() != Qt::PopupFocusReason) {
        if (const std::optional<QDate> d = typedDate())
            takeDate(*d);
        else
            refuse(lineEdit()->text(), true);
    }
    QDateEdit::focusOutEvent(e);
}
