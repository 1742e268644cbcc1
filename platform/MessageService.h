#pragma once

#include <QString>

class QWidget;

// Every message box of the programs goes through here. With ZQ_MESSAGE_LOG
// set, each box is also appended to that file as one UTF-8 line:
//   program \t caption \t icon \t text (line breaks as \n) \t answer
// With ZQ_MESSAGE_ANSWERS set to a comma-separated list (ok, cancel, yes,
// no), boxes are answered from the list in order instead of waiting for a
// person; once the list is used up a box takes its default button.
namespace msg {

enum class Icon { Information, Warning, Error, Question, None };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

Answer show(QWidget *parent, const QString &caption, const QString &text, Icon icon = Icon::Information,
            Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok);

// Shorthands for the common kinds.
void information(QWidget *parent, const QString &caption, const QString &text);
void warning(QWidget *parent, const QString &caption, const QString &text);
void error(QWidget *parent, const QString &caption, const QString &text);
bool question(QWidget *parent, const QString &caption, const QString &text, Answer defaultAnswer = Answer::Yes);

// The application's standard error box for an unexpected failure (a driver's
// or conversion error): the program's title as caption, an error icon.
void standard_error(QWidget *parent, const QString &text);

// A window's own failure text followed by the reason given (a procedure's
// refusal, the database's text): "保存失败（原因：…）"; the text alone when
// there is no reason.
QString with_reason(const QString &text, const QString &reason);

// Re-reads ZQ_MESSAGE_ANSWERS (tests set it between cases).
void reset_scripted_answers();

QString icon_name(Icon icon);
QString answer_name(Answer answer);

} // namespace msg
