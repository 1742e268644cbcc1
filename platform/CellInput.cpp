/*
 * Checks and converts typed text by the rule of its column, and keeps the operator in an edit box
 * until its text fits. parse() is the centre: attach() hangs a BoxGuard on a box, which calls
 * parse() when edited text is about to be left, and box_text_valid() makes the same check on
 * demand. Success is told by an empty error text, not by the returned value, because an empty
 * input is valid too.
 */
#include "platform/CellInput.h"

#include "platform/MessageService.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace cell_input {

// Picks the rule from the field name, ignoring case. The suffixes include the underscore, so
// "x_sl" is a measure while a bare "sl" falls through to text, which is not checked.
CellInput for_field(const QString &field)
{
    const QString f = field.toLower();
    if (f == QLatin1String("je") || f.endsWith(QLatin1String("_je")))
        return CellInput::amount();
    if (f.endsWith(QLatin1String("_sl")) || f.endsWith(QLatin1String("_dj")) || f.endsWith(QLatin1String("_bv"))
        || f == QLatin1String("zk_bl") || f == QLatin1String("t_lv"))
        return CellInput::measure();
    return CellInput::text();
}

std::optional<QDate> typed_date(const QString &text)
{
    QString t;
    for (QChar c : text.trimmed()) {
        // \d in the patterns below matches only ASCII digits, so full-width ones are converted
        // first.
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        t += c;
    }
    static const QRegularExpression whole(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // Accepts one- or two-digit months and days, with ASCII or full-width separators or the
    // Chinese year, month and day signs. The two separators need not be the same: 2026-3/5 is read
    // as 5 March 2026.
    static const QRegularExpression parts(QStringLiteral(
        "^(\\d{4})\\s*[-/.\\x{FF0D}\\x{FF0F}\\x{FF0E}\\x{5E74}]\\s*(\\d{1,2})\\s*[-/.\\x{FF0D}\\x{FF0F}\\x{FF0E}\\x{6708}]\\s*(\\d{1,2})\\s*\\x{65E5}?$"));
    QRegularExpressionMatch m = whole.match(t);
    if (!m.hasMatch())
        m = parts.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The patterns check only the shape; QDate refuses days that do not exist, such as 2026-02-30.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

// Checks shape, decimals, range and sign in that order, and reports the first that fails.
QVariant parseNumber(const CellInput &rule, const QString &t, const QString &name, QString *error)
{
    // Both digit groups may be empty, so "5." and ".5" pass; the test below refuses a lone sign or
    // point. Exponents and thousands separators do not match.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        *error = QStringLiteral("%1只能输入数字，请重新输入！").arg(name);
        return {};
    }
    // Trailing zeros do not count as decimals: with two allowed, "1.500" passes as one decimal and
    // "1.505" is refused as three.
    QString fraction = m.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > rule.decimals) {
        *error = rule.decimals == 0 ? QStringLiteral("%1只能输入整数，请重新输入！").arg(name)
                                    : QStringLiteral("%1最多保留%2位小数，请重新输入！").arg(name).arg(rule.decimals);
        return {};
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The limit itself is already out of range, and a limit of 0 switches the range check off.
    if (!ok || !std::isfinite(v) || (rule.limit > 0 && std::fabs(v) >= rule.limit)) {
        *error = QStringLiteral("%1超出允许的范围（绝对值须小于%2），请重新输入！")
                     .arg(name, QString::number(rule.limit, 'f', 0));
        return {};
    }
    QString sign;
    switch (rule.sign) {
    case CellInput::Sign::NotNegative:
        if (v < 0)
            sign = QStringLiteral("%1不能为负数，请重新输入！");
        break;
    case CellInput::Sign::Positive:
        if (v < 0)
            sign = QStringLiteral("%1不能为负数，请重新输入！");
        else if (v == 0)
            sign = QStringLiteral("%1必须大于0，请重新输入！");
        break;
    case CellInput::Sign::NotPositive:
        if (v > 0)
            sign = QStringLiteral("%1应为负数或0，请重新输入！");
        break;
    case CellInput::Sign::Any:
        break;
    }
    if (!sign.isEmpty()) {
        *error = sign.arg(name);
        return {};
    }
    return v == 0 ? 0.0 : v;   // no "-0"
}

// Gives the date back as ISO text, not as a QDate: "2026/3/5 8:05:00" becomes "2026-03-05
// 08:05:00". An impossible time or a year before 1900 ends in the same message as an unreadable
// date.
QVariant parseDate(const QString &t, const QString &name, QString *error)
{
    // A date as the date boxes read it; a time "HH:mm:ss" may follow.
    static const QRegularExpression withTime(QStringLiteral("^(.+?)\\s+(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = withTime.match(t);
    const std::optional<QDate> d = typed_date(m.hasMatch() ? m.captured(1) : t);
    if (d && d->year() >= 1900) {
        const QString iso = d->toString(QStringLiteral("yyyy-MM-dd"));
        if (!m.hasMatch())
            return iso;
        const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (time.isValid())
            return QString(iso + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss")));
    }
    *error = QStringLiteral("%1“%2”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！").arg(name, t);
    return {};
}

} // namespace

// error must not be null here; it is cleared first, so an old message cannot pass for a new
// refusal.
QVariant parse(const CellInput &rule, const QString &text, const QString &columnName, QString *error)
{
    error->clear();
    if (rule.isText())
        return text;
    // The KC form turns full-width digits, signs and points into ASCII, which the number pattern
    // needs. Text columns returned above keep exactly what was typed.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty())
        return QString();   // the grid stores an empty text as null
    return rule.kind == CellInput::Kind::Number ? parseNumber(rule, t, columnName, error) : parseDate(t, columnName, error);
}

namespace {

// Checks the box it watches when the box is left.
class BoxGuard : public QObject
{
public:
    // The box is the parent, so the guard is deleted with it and guard_of() can find it among the
    // children. textEdited, unlike textChanged, is not sent for setText(), so values filled in by
    // code do not count as typing.
    BoxGuard(QLineEdit *box, const CellInput &rule, const QString &name) : QObject(box), m_box(box), rule(rule), name(name)
    {
        QObject::connect(box, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    }

    bool check(QString *error) const
    {
        // parse() needs a place for its message even when the caller passes null.
        QString e;
        parse(rule, m_box->text(), name, &e);
        if (error)
            *error = e;
        return e.isEmpty();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || m_refusing)
            return false;
        // Only what was typed since the box was entered is checked: a box
        // passed through keeps what it showed (a proposed 0 where the save
        // wants more than 0 is the save's to refuse).
        if (event->type() == QEvent::FocusIn) {
            // Focus coming back to the window (a refusal's message closed)
            // keeps the typing that was refused.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_typed = false;
        }
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut) && !m_typed)
            return false;
        if (event->type() == QEvent::KeyPress) {
            // Only the keys that leave the box are checked; every other key must pass, or a
            // half-typed value could not be finished.
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Tab && k != Qt::Key_Backtab)
                return false;
            QString error;
            if (check(&error))
                return false;
            refuse(error);
            // Swallowing the key keeps the focus in the box and stops Enter from going on to
            // whatever else would act on it.
            return true;
        }
        // A disabled or read-only box cannot be corrected, so it must not hold the operator. A
        // popup or a switch of window does not count as leaving.
        if (event->type() == QEvent::FocusOut && m_box->isEnabled() && !m_box->isReadOnly()) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                return false;
            QString error;
            if (!check(&error)) {
                // Told once the focus change is over; the box takes the focus back.
                QPointer<BoxGuard> self(this);
                QTimer::singleShot(0, this, [self, error] {
                    if (self)
                        self->refuse(error);
                });
            }
        }
        return false;
    }

private:
    void refuse(const QString &error)
    {
        // Focus events raised by the message and by setFocus() pass unchecked while this is set,
        // so one refusal does not set off another. m_typed also stays true, and the refused text
        // is checked again on the next attempt to leave.
        m_refusing = true;
        msg::information(m_box->window(), QStringLiteral("提示"), error);
        m_box->setFocus();
        m_box->selectAll();
        m_refusing = false;
    }

    QLineEdit *m_box;

public:
    CellInput rule;
    QString name;

private:
    bool m_refusing = false;
    bool m_typed = false;   // edited by the operator since the box was entered
};

BoxGuard *guard_of(QLineEdit *box)
{
    if (!box)
        return nullptr;
    // BoxGuard has no Q_OBJECT macro, so it is found with dynamic_cast and not qobject_cast.
    for (QObject *o : box->children())
        if (auto *g = dynamic_cast<BoxGuard *>(o))
            return g;
    return nullptr;
}

} // namespace

void attach(QLineEdit *box, const CellInput &rule, const QString &columnName)
{
    if (!box)
        return;
    // A box that already has a guard only gets the new rule and name; a second filter would check
    // the same text twice.
    if (BoxGuard *g = guard_of(box)) {
        g->rule = rule;
        g->name = columnName;
        return;
    }
    box->installEventFilter(new BoxGuard(box, rule, columnName));
}

std::optional<CellInput> rule_of(QLineEdit *box)
{
    if (BoxGuard *g = guard_of(box))
        return g->rule;
    return std::nullopt;
}

// Checks the text whether or not it was typed, unlike the guard's own check on leaving. A null box
// or one without a rule counts as valid, and error may be null.
bool box_text_valid(QLineEdit *box, QString *error)
{
    BoxGuard *g = guard_of(box);
    if (!g) {
        if (error)
            error->clear();
        return true;
    }
    return g->check(error);
}

} // namespace cell_input
