#include "platform/DateEdit.h"

#include "platform/MessageService.h"

#include <QApplication>
#include <QBoxLayout>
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

// The label text without its accelerator and trailing colon.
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

// The label that names `w`: its buddy, its form-layout label, or the label
// just before it in a grid row or a box layout.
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
            const int i = g->indexOf(w);
            if (i < 0)
                continue;
            int row, col, rs, cs;
            g->getItemPosition(i, &row, &col, &rs, &cs);
            for (int c = col - 1; c >= 0; --c)
                if (QLayoutItem *it = g->itemAtPosition(row, c); it && it->widget())
                    return qobject_cast<const QLabel *>(it->widget());
        } else if (auto *b = qobject_cast<const QBoxLayout *>(lay)) {
            const int i = b->indexOf(w);
            if (i > 0 && b->itemAt(i - 1)->widget())
                return qobject_cast<const QLabel *>(b->itemAt(i - 1)->widget());
        }
    }
    return nullptr;
}

} // namespace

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
    if (const QLabel *l = labelOf(this)) {
        const QString name = labelName(l);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("日期");
}

std::optional<QDate> DateEdit::parseTyped(const QString &text)
{
    QString t;
    for (QChar c : text.trimmed()) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        t += c;
    }
    static const QRegularExpression whole(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{4})\\s*[-/.\\x{FF0D}\\x{FF0F}\\x{FF0E}\\x{5E74}]\\s*(\\d{1,2})\\s*[-/.\\x{FF0D}\\x{FF0F}\\x{FF0E}\\x{6708}]\\s*(\\d{1,2})\\s*\\x{65E5}?$"));
    QRegularExpressionMatch m = whole.match(t);
    if (!m.hasMatch())
        m = parts.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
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
    const std::optional<QDate> d = parseTyped(lineEdit()->text());
    if (!d || *d < minimumDate() || *d > maximumDate() || *d == date())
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
    const QString typed = lineEdit()->text();
    const std::optional<QDate> d = parseTyped(typed);
    if (d && *d >= minimumDate() && *d <= maximumDate()) {
        takeDate(*d);
        return true;
    }
    refuse(typed, false);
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

void DateEdit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(e);
        return;
    }
    if (isEditingKey(e)) {
        if (!m_typing)
            m_before = date();
        m_typing = true;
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

bool DateEdit::focusNextPrevChild(bool next)
{
    // Tab leaves the box (not its next part), as in every other box.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::focusOutEvent(QFocusEvent *e)
{
    if (m_typing && !m_refusing && e->reason() != Qt::PopupFocusReason) {
        const QString typed = lineEdit()->text();
        const std::optional<QDate> d = parseTyped(typed);
        if (d && *d >= minimumDate() && *d <= maximumDate())
            takeDate(*d);
        else
            refuse(typed, true);
    }
    QDateEdit::focusOutEvent(e);
}
