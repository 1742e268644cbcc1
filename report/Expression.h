#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace report {

// An expression that cannot be parsed or evaluated; message() is shown to
// the operator together with the expression's text.
class ExpressionError
{
public:
    explicit ExpressionError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A call of a function the engine does not know, passed to the window:
// name as written, the arguments' source texts, and evaluate(i), which
// evaluates argument i with the report's own parser on the current row
// (throws ExpressionError).
struct UserFunctionCall
{
    QString name;
    QStringList argumentTexts;
    std::function<QVariant(int)> evaluate;
};
// Returns the function's value, or nothing to leave the name unanswered
// (which makes the expression an error).
using UserFunction = std::function<std::optional<QVariant>(const UserFunctionCall &)>;

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Node
{
    enum class Kind { Number, String, Identifier, Field, Unary, Binary, Call };
    Kind kind = Kind::Number;
    QVariant value;        // Number, String
    QString name;          // Identifier, Field, Call
    QChar op;              // Unary, Binary
    QList<NodePtr> args;   // Unary/Binary operands, Call arguments
    QStringList argTexts;  // Call: source text of each argument
};

// Parses one expression: numbers, 'strings', field names (bare, or in
// [brackets] when they hold other characters), + - * / and parentheses,
// function calls. Throws ExpressionError.
NodePtr parseExpression(const QString &text);

// A text object's content split into literal parts and [expressions]; the
// brackets nest, so "[SmallTOBig(SUM([je]))]" is one expression.
struct TextPart
{
    QString literal;  // when expr is null
    QString exprText; // the expression's source
    NodePtr expr;
};
QList<TextPart> parseText(const QString &text); // throws ExpressionError

// What an expression is evaluated against.
class EvalContext
{
public:
    virtual ~EvalContext() = default;
    // A name that is neither a field nor a variable throws.
    virtual QVariant identifier(const QString &name, bool bracketed) = 0;
    // SUM / COUNT over the rows of the data band in the current scope.
    virtual QVariant aggregate(const Node &call) = 0;
    virtual std::optional<QVariant> userFunction(const UserFunctionCall &call) = 0;
};

QVariant evaluate(const Node &node, EvalContext &ctx);

// A value as the report prints it when no format is given: whole numbers
// without decimals, other numbers without trailing zeros, dates ISO.
QString displayText(const QVariant &v);
// Applies a number ("#,##0.00") or date ("yyyy-MM-dd") format; values the
// format does not fit are shown as displayText.
QString formatValue(const QVariant &v, const QString &format);
// A value as a number: null and empty text are 0, other text must be a number.
double toNumber(const QVariant &v);

} // namespace report
