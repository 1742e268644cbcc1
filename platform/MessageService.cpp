/*
 * Asks the user through a modal message box and returns the answer, or answers from a script
 * without showing a box. The shorthands end in show(), which first makes the default answer fit
 * the buttons, then either takes the next scripted answer or runs a Box and hands the focus back.
 * Both ways pass through appendLog() before returning. The script is one state for the whole
 * process, read from the environment at first use and used up box by box until
 * reset_scripted_answers() has it read again.
 */
#include "platform/MessageService.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace msg {
namespace {

// The box sizes itself to its text; it is made wide enough for its caption
// too, since the window system's title bar (which also holds the window's
// icon and buttons) elides a caption that does not fit, and its text wraps
// inside it.
class Box : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent *e) override
    {
        // The base class goes first, so that the size set by fit() is the one that stays.
        const bool r = QMessageBox::event(e);
        // QMessageBox fixes its size when shown and at each layout request.
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)
            fit();
        return r;
    }

private:
    // Takes the larger of the box's own width and the caption's need, capped at the screen's
    // available width, then the height the layout needs at that width.
    void fit()
    {
        if (!isVisible() || !layout())
            return;
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        const int available = screen() ? screen()->availableGeometry().width() : 1024;
        // Eight title heights are kept for the icon and buttons: a caption 200 wide in a font 20
        // high asks for 360, so a box 300 wide grows to 360 and one 500 wide stays.
        const int forCaption = title.horizontalAdvance(windowTitle()) + 8 * title.height();
        const int w = qMin(qMax(width(), forCaption), available);
        if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setWordWrap(true);
        // The layout must take in the label's new wrapping before it is asked for a height.
        layout()->activate();
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : layout()->totalMinimumSize().height();
        if (size() != QSize(w, h))
            setFixedSize(w, h);
        // Resizing can post another layout request, which event() would answer with fit() again;
        // dropping it ends the round.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

struct Script
{
    bool loaded = false;
    // True as soon as the variable is set, even to an empty text: each box then takes its default
    // answer unseen.
    bool active = false;
    QStringList answers;
};

// Returns the shared state itself, so an answer that show() takes from the list is gone for later
// boxes.
Script &script()
{
    static Script s;
    if (!s.loaded) {
        s.loaded = true;
        const QByteArray env = qgetenv("ZQ_MESSAGE_ANSWERS");
        s.active = qEnvironmentVariableIsSet("ZQ_MESSAGE_ANSWERS");
        // Blank entries are skipped and case is ignored: "Yes,, no" gives "yes" and "no".
        for (const QByteArray &a : env.split(','))
            if (!a.trimmed().isEmpty())
                s.answers << QString::fromUtf8(a.trimmed()).toLower();
    }
    return s;
}

bool allowed(Buttons b, Answer a)
{
    switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    }
    return false;
}

void appendLog(const QString &caption, Icon icon, const QString &text, Answer answer)
{
    const QByteArray path = qgetenv("ZQ_MESSAGE_LOG");
    if (path.isEmpty())
        return;
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty())
        program = QCoreApplication::applicationName();
    QString flat = text;
    // The pair \r\n is replaced before the single \n; the other way round a stray \r would stay in
    // the line.
    flat.replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString line = QStringList{program, caption, icon_name(icon), flat, answer_name(answer)}.join(QLatin1Char('\t'))
                         + QLatin1Char('\n');
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8());
}

} // namespace

QString icon_name(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QStringLiteral("information");
    case Icon::Warning: return QStringLiteral("warning");
    case Icon::Error: return QStringLiteral("error");
    case Icon::Question: return QStringLiteral("question");
    case Icon::None: return QStringLiteral("none");
    }
    return QString();
}

// These words go into the log and are also what show() compares scripted answers with. They must
// stay lower case, since script() lowers the entries it reads.
QString answer_name(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QStringLiteral("ok");
    case Answer::Cancel: return QStringLiteral("cancel");
    case Answer::Yes: return QStringLiteral("yes");
    case Answer::No: return QStringLiteral("no");
    }
    return QString();
}

void reset_scripted_answers()
{
    // The blank Script has loaded false, so the next call of script() reads the variable anew;
    // answers left over from the old list are dropped.
    script() = Script{};
}

Answer show(QWidget *parent, const QString &caption, const QString &text, Icon icon, Buttons buttons,
            Answer defaultAnswer)
{
    // The declared default is Ok, which a Yes/No box does not have: a caller that names only the
    // buttons gets Yes there.
    if (!allowed(buttons, defaultAnswer))
        defaultAnswer = (buttons == Buttons::Ok || buttons == Buttons::OkCancel) ? Answer::Ok : Answer::Yes;

    Script &s = script();
    if (s.active) {
        Answer answer = defaultAnswer;
        if (!s.answers.isEmpty()) {
            // An entry is used up even when it does not fit: "ok" for a Yes/No box gives the
            // default, and the next box takes the entry after it.
            const QString want = s.answers.takeFirst();
            for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No})
                if (answer_name(a) == want && allowed(buttons, a))
                    answer = a;
        }
        appendLog(caption, icon, text, answer);
        return answer;
    }

    Box box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    auto add = [&](Answer a, QMessageBox::StandardButton sb, const QString &label) {
        QPushButton *btn = box.addButton(sb);
        btn->setText(label);
        // 是 and 否 keep their captions and take Y and N besides Enter and Escape.
        if (a == Answer::Yes)
            btn->setShortcut(QKeySequence(Qt::Key_Y));
        else if (a == Answer::No)
            btn->setShortcut(QKeySequence(Qt::Key_N));
        if (a == defaultAnswer)
            box.setDefaultButton(btn);
    };
    switch (buttons) {
    case Buttons::Ok: add(Answer::Ok, QMessageBox::Ok, QStringLiteral("确定")); break;
    case Buttons::OkCancel:
        add(Answer::Ok, QMessageBox::Ok, QStringLiteral("确定"));
        add(Answer::Cancel, QMessageBox::Cancel, QStringLiteral("取消"));
        break;
    case Buttons::YesNo:
        add(Answer::Yes, QMessageBox::Yes, QStringLiteral("是"));
        add(Answer::No, QMessageBox::No, QStringLiteral("否"));
        break;
    case Buttons::YesNoCancel:
        add(Answer::Yes, QMessageBox::Yes, QStringLiteral("是"));
        add(Answer::No, QMessageBox::No, QStringLiteral("否"));
        add(Answer::Cancel, QMessageBox::Cancel, QStringLiteral("取消"));
        break;
    }
    // The box is answered and gone: the window and the box that had the
    // keyboard before it get it back at once, so that the next key typed
    // (the correction of a refused cell, the next figure) is not lost while
    // the window system hands the activation back.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Both are noted before exec(), which moves the focus to the box, and are guarded pointers
    // because its event loop may see the widgets deleted.
    QPointer<QWidget> window = focus ? focus->window() : (parent ? parent->window() : nullptr);
    const int r = box.exec();
    if (window && window->isVisible()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // With this reason, a look-up box that loses the focus here does not count as left
        // (LookupFilter::left).
        if (focus && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    Answer answer = Answer::Cancel;
    switch (r) {
    case QMessageBox::Ok: answer = Answer::Ok; break;
    case QMessageBox::Yes: answer = Answer::Yes; break;
    case QMessageBox::No: answer = Answer::No; break;
    // Cancel, Escape and closing the box arrive here and give the mildest answer the buttons have:
    // Ok for a lone Ok, No for Yes/No, otherwise Cancel.
    default: answer = (buttons == Buttons::Ok) ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
    appendLog(caption, icon, text, answer);
    return answer;
}

void information(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Information);
}

void warning(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Warning);
}

void error(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, caption, text, Icon::Error);
}

bool question(QWidget *parent, const QString &caption, const QString &text, Answer defaultAnswer)
{
    // With the script used up this returns true unless the caller passes No as the default.
    return show(parent, caption, text, Icon::Question, Buttons::YesNo, defaultAnswer) == Answer::Yes;
}

void standard_error(QWidget *parent, const QString &text)
{
    QString caption = QApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QCoreApplication::applicationName();
    show(parent, caption, text, Icon::Error);
}

QString with_reason(const QString &text, const QString &reason)
{
    // Line breaks and runs of spaces in the reason become single spaces, and a reason of blanks
    // alone counts as none.
    const QString r = reason.simplified();
    return r.isEmpty() ? text : text + QStringLiteral("（原因：") + r + QStringLiteral("）");
}

} // namespace msg
