/*
 * Parses the expressions in report texts, evaluates them and formats the results for printing.
 * parseText() cuts a text into literals and bracketed expressions, and parseExpression() turns
 * each expression into a tree of nodes. evaluate() walks such a tree without changing it, asking
 * the EvalContext for names, aggregates and user functions, so one tree can serve many rows.
 * formatValue() and displayText() then make the printed text. Malformed input and failed
 * calculations are reported by throwing ExpressionError.
 */
#include "report/Expression.h"

#include "common/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Recursive descent with one method for each level of precedence: parseSum() calls parseProduct(),
// which calls parseUnary(), which calls parsePrimary(). Each leaves pos just behind what it
// consumed. In 1+2*3 the product 2*3 is complete before the sum node is built, so the result is 7.
class Parser
{
public:
    explicit Parser(const QString &text) : s(text) {}

    NodePtr parseAll()
    {
        NodePtr n = parseSum();
        skipSpace();
        // parseSum() stops quietly at the first thing it cannot continue with, so leftovers have
        // to be refused here: "1 2" would otherwise count as 1.
        if (pos < s.size())
            throw ExpressionError(QStringLiteral("无法识别的内容：%1").arg(s.mid(pos)));
        return n;
    }

private:
    // A reference, not a copy: the text must outlive the parser.
    const QString &s;
    qsizetype pos = 0;

    void skipSpace()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    bool eat(QChar c)
    {
        skipSpace();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

    NodePtr binary(QChar op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    NodePtr parseSum()
    {
        NodePtr left = parseProduct();
        for (;;) {
            skipSpace();
            if (pos < s.size() && (s[pos] == QLatin1Char('+') || s[pos] == QLatin1Char('-'))) {
                const QChar op = s[pos++];
                // The tree so far becomes the left operand, which makes equal operators group from
                // the left: 10-4-3 is (10-4)-3 = 3, not 10-(4-3) = 9.
                left = binary(op, left, parseProduct());
            } else {
                return left;
            }
        }
    }

    NodePtr parseProduct()
    {
        NodePtr left = parseUnary();
        for (;;) {
            skipSpace();
            if (pos < s.size() && (s[pos] == QLatin1Char('*') || s[pos] == QLatin1Char('/'))) {
                const QChar op = s[pos++];
                // The right operand is a unary, so a sign may follow the operator directly, as in
                // 2*-3.
                left = binary(op, left, parseUnary());
            } else {
                return left;
            }
        }
    }

    NodePtr parseUnary()
    {
        skipSpace();
        if (pos < s.size() && (s[pos] == QLatin1Char('-') || s[pos] == QLatin1Char('+'))) {
            const QChar op = s[pos++];
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Unary;
            n->op = op;
            // Calls itself, so signs may be stacked: --3 is 3.
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        skipSpace();
        if (pos >= s.size())
            throw ExpressionError(QStringLiteral("表达式不完整"));
        const QChar c = s[pos];
        auto n = std::make_shared<Node>();
        if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < s.size() && s[pos + 1].isDigit())) {
            const qsizetype start = pos;
            // Takes the whole run of digits and points, so that 1.2.3 is reported as one bad
            // number. Exponents are not part of a number: 1e5 reads as 1 and then fails on the
            // leftover e5.
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == QLatin1Char('.')))
                ++pos;
            bool ok = false;
            const double v = s.mid(start, pos - start).toDouble(&ok);
            if (!ok)
                throw ExpressionError(QStringLiteral("数字格式不对：%1").arg(s.mid(start, pos - start)));
            n->kind = Node::Kind::Number;
            n->value = v;
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++pos;
            QString text;
            for (;;) {
                if (pos >= s.size())
                    throw ExpressionError(QStringLiteral("字符串缺少结束引号"));
                if (s[pos] == c) {
                    // Only the quote character that opened the string needs doubling: 'it''s'
                    // gives it's, while "it's" can stay as it is.
                    if (pos + 1 < s.size() && s[pos + 1] == c) { // doubled quote
                        text += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                text += s[pos++];
            }
            n->kind = Node::Kind::String;
            n->value = text;
            return n;
        }
        if (c == QLatin1Char('(')) {
            ++pos;
            NodePtr inner = parseSum();
            if (!eat(QLatin1Char(')')))
                throw ExpressionError(QStringLiteral("缺少右括号"));
            return inner;
        }
        if (c == QLatin1Char('[')) {
            // A field name runs to the next closing bracket and may hold spaces or operators that
            // a bare identifier cannot; it can never contain a closing bracket itself.
            const qsizetype close = s.indexOf(QLatin1Char(']'), pos + 1);
            if (close < 0)
                throw ExpressionError(QStringLiteral("缺少 ]"));
            n->kind = Node::Kind::Field;
            n->name = s.mid(pos + 1, close - pos - 1).trimmed();
            pos = close + 1;
            if (n->name.isEmpty())
                throw ExpressionError(QStringLiteral("字段名为空"));
            return n;
        }
        if (identChar(c)) {
            const qsizetype start = pos;
            while (pos < s.size() && identChar(s[pos]))
                ++pos;
            n->name = s.mid(start, pos - start);
            // The parenthesis alone tells a call from a plain name, and eat() skips spaces, so
            // "SUM (x)" is a call too.
            if (eat(QLatin1Char('('))) {
                n->kind = Node::Kind::Call;
                skipSpace();
                if (!eat(QLatin1Char(')'))) {
                    for (;;) {
                        skipSpace();
                        const qsizetype argStart = pos;
                        n->args << parseSum();
                        // Each argument's source text is kept beside its tree, since evaluate()
                        // passes these texts on to user functions. Both lists must stay in step,
                        // one entry per argument.
                        n->argTexts << s.mid(argStart, pos - argStart).trimmed();
                        if (eat(QLatin1Char(')')))
                            break;
                        if (!eat(QLatin1Char(',')))
                            throw ExpressionError(QStringLiteral("函数 %1 的参数缺少右括号").arg(n->name));
                    }
                }
                return n;
            }
            n->kind = Node::Kind::Identifier;
            return n;
        }
        throw ExpressionError(QStringLiteral("无法识别的内容：%1").arg(s.mid(pos)));
    }
};

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // A Bool counts as a number, so true enters a calculation as 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

NodePtr parseExpression(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw ExpressionError(QStringLiteral("表达式为空"));
    return Parser(text).parseAll();
}

// Splits a text into literal parts, which have no expression, and expression parts. "Total
// [SUM([x])] pcs" gives "Total ", the expression SUM([x]) and " pcs". The outer brackets are
// removed before parsing, so "[x]" yields an Identifier node and only an inner [x] yields a Field
// node. A closing bracket outside an expression is ordinary text.
QList<TextPart> parseText(const QString &text)
{
    QList<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket; quotes hide brackets.
        int depth = 0;
        // Null while outside quotes. Quotes count only within an expression; in literal text they
        // are plain characters.
        QChar quote;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                // For [SUM([x])] the depth goes 1, 2, 1, 0, and the bracket that brings it to 0
                // ends the expression.
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size())
            throw ExpressionError(QStringLiteral("缺少 ]：%1").arg(text.mid(i)));
        if (!literal.isEmpty()) {
            parts << TextPart{literal, {}, {}};
            literal.clear();
        }
        TextPart p;
        p.exprText = text.mid(i + 1, j - i - 1);
        try {
            p.expr = parseExpression(p.exprText);
        } catch (const ExpressionError &e) {
            // Thrown again with the expression's text in front, because a text may hold several
            // expressions and the inner message does not say which one failed.
            throw ExpressionError(QStringLiteral("[%1]：%2").arg(p.exprText, e.message()));
        }
        parts << p;
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts << TextPart{literal, {}, {}};
    return parts;
}

// Null, invalid and blank values count as 0, so empty cells do not stop a calculation. Other text
// must be a complete number in C notation: " 12.5 " gives 12.5, but "1,234" and "abc" throw.
double toNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (isNumberType(v))
        return v.toDouble();
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw ExpressionError(QStringLiteral("不是数字：%1").arg(t));
    return d;
}

QString displayText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinity have no useful printed form and come out empty.
        if (std::isnan(d) || std::isinf(d))
            return {};
        // Whole numbers print without a decimal point, 3.0 as "3". The bound keeps the cast well
        // within qint64; larger values take the path below, which trims their zero decimals.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Ten decimals hide binary noise: 0.1+0.2 becomes 0.3000000000 and, once the zeros are
        // trimmed, 0.3.
        QString t = QString::number(d, 'f', 10);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t;
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // QVariant's own text for a Bool would be "true" or "false".
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}

// The characters of the format decide its type: one made up solely of # 0 , and . is a number
// format, and anything else is taken as a Qt date format. Null values and empty formats go to
// displayText(), as do values that do not suit the format, so this function does not fail on odd
// cell contents.
QString formatValue(const QVariant &v, const QString &format)
{
    if (format.isEmpty() || v.isNull() || !v.isValid())
        return displayText(v);
    static const QString numberChars = QStringLiteral("#0,.");
    bool numberFormat = true;
    for (QChar c : format)
        numberFormat = numberFormat && numberChars.contains(c);
    if (numberFormat) {
        double d = 0;
        try {
            d = toNumber(v);
        } catch (const ExpressionError &) {
            return displayText(v); // text in a number column prints as it is
        }
        const qsizetype dot = format.indexOf(QLatin1Char('.'));
        int minDec = 0, maxDec = 0;
        if (dot >= 0)
            for (QChar c : format.mid(dot + 1)) {
                // After the point, 0 is a place that is always printed and # one printed only if
                // needed: "0.0#" gives minDec 1 and maxDec 2. Places before the point have no
                // effect on the digits.
                if (c == QLatin1Char('0'))
                    ++minDec, ++maxDec;
                else if (c == QLatin1Char('#'))
                    ++maxDec;
            }
        // Rounded on the decimal value: 1.005 prints as 1.01.
        QString t = QString::number(round_decimal(d, std::min(maxDec, 8)), 'f', maxDec);
        // The text has maxDec decimals at this point; zeros beyond minDec are dropped, then a
        // point left bare. With "0.####", 2.5 goes from 2.5000 to 2.5, and 3 from 3.0000 to 3.
        if (maxDec > minDec) {
            const qsizetype p = t.indexOf(QLatin1Char('.'));
            while (t.size() - p - 1 > minDec && t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
        if (t == QLatin1String("-0") || (t.startsWith(QLatin1String("-0.")) && t.mid(1).toDouble() == 0))
            t.remove(0, 1); // no "-0.00" for a tiny negative remainder
        if (format.contains(QLatin1Char(','))) {
            // The sign is taken off while grouping, because it would count as a digit: -123456
            // would become -,123,456.
            const bool neg = t.startsWith(QLatin1Char('-'));
            if (neg)
                t.remove(0, 1);
            qsizetype intEnd = t.indexOf(QLatin1Char('.'));
            if (intEnd < 0)
                intEnd = t.size();
            // Works from right to left so that an insertion does not shift the positions still to
            // come. For 1234567.50 intEnd is 7, commas go in at 4 and then 1, and the result is
            // 1,234,567.50.
            for (qsizetype i = intEnd - 3; i > 0; i -= 3)
                t.insert(i, QLatin1Char(','));
            if (neg)
                t.prepend(QLatin1Char('-'));
        }
        return t;
    }
    // A date format: dates, date-times and ISO date texts.
    QDateTime dt;
    // A bare date is given midnight, so a format with hours prints zeros there.
    if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.typeId() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else {
        const QString t = v.toString().trimmed();
        dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            // As a last resort the first ten characters are tried as a date, which accepts a date
            // followed by other text; the time is then midnight.
            const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
    }
    return dt.isValid() ? dt.toString(format) : displayText(v);
}

// Evaluates operands recursively and returns the result with its own type, so text stays text
// until an operator needs a number. Errors from toNumber() and from the context pass through to
// the caller.
QVariant evaluate(const Node &node, EvalContext &ctx)
{
    switch (node.kind) {
    case Node::Kind::Number:
    case Node::Kind::String: return node.value;
    // The flag tells the context whether the name was written bare (false) or in brackets (true).
    case Node::Kind::Identifier: return ctx.identifier(node.name, false);
    case Node::Kind::Field: return ctx.identifier(node.name, true);
    case Node::Kind::Unary: {
        const double d = toNumber(evaluate(*node.args[0], ctx));
        return node.op == QLatin1Char('-') ? -d : d;
    }
    case Node::Kind::Binary: {
        const QVariant a = evaluate(*node.args[0], ctx);
        const QVariant b = evaluate(*node.args[1], ctx);
        // One text operand is enough to make + join instead of add: 'No.' + 5 gives No.5, and '1'
        // + '2' gives 12. The other operators convert text to numbers, so '3' * 2 is 6.
        if (node.op == QLatin1Char('+') && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            && !(isNumberType(a) && isNumberType(b)))
            return QVariant(displayText(a) + displayText(b));
        const double x = toNumber(a), y = toNumber(b);
        switch (node.op.unicode()) {
        case '+': return x + y;
        case '-': return x - y;
        case '*': return x * y;
        case '/':
            // An empty divisor ends up here too, since toNumber() turns it into 0.
            if (y == 0)
                throw ExpressionError(QStringLiteral("除数为零"));
            return x / y;
        }
        return {};
    }
    case Node::Kind::Call: {
        const QString upper = node.name.toUpper();
        // Aggregate names match in any case and are tested first, so a user function called SUM or
        // COUNT is never reached. The argument is not evaluated here, as its value in the present
        // context is not the total; the context receives the whole node. COUNT may have no
        // argument.
        if (upper == QLatin1String("SUM") || upper == QLatin1String("COUNT")) {
            if (upper == QLatin1String("SUM") && node.args.size() != 1)
                throw ExpressionError(QStringLiteral("SUM 需要一个参数"));
            if (node.args.size() > 1)
                throw ExpressionError(QStringLiteral("COUNT 最多一个参数"));
            return ctx.aggregate(node);
        }
        UserFunctionCall call;
        call.name = node.name;
        call.argumentTexts = node.argTexts;
        // Arguments are evaluated only when the function asks for them by index, and again on each
        // request. The lambda refers to node and ctx, so it must not be kept after this call
        // returns.
        call.evaluate = [&node, &ctx](int i) -> QVariant {
            if (i < 0 || i >= node.args.size())
                throw ExpressionError(QStringLiteral("函数 %1 缺少参数").arg(node.name));
            return evaluate(*node.args[i], ctx);
        };
        // An empty result means that the context does not know the function; it does not stand for
        // an empty value.
        if (auto r = ctx.userFunction(call))
            return *r;
        throw ExpressionError(QStringLiteral("未定义的函数：%1").arg(node.name));
    }
    }
    return {};
}

} // namespace report
