// Number and date input: the rules, a grid cell and an edit box refusing
// what their column cannot hold, and the date box refusing impossible dates,
// all typed with keys.
#include "platform/CellInput.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "GridTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QToolButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Keys into whatever has the focus, as typing does (the first key starts the cell editor).
void typeKeys(const QString &text)
{
    // The focus is asked for again at every key, because the first key moves it from the grid to
    // the new editor. The characters are sent as Latin-1, so this serves digits, signs and Latin
    // letters only.
    for (const QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

} // namespace

// The rules are tested at two levels. rules() and signs() hand text straight to
// cell_input::parse(), while the other tests press keys in real widgets and look at focus,
// selection and stored value. Those tests each make their own gridtest::Sandbox, so the messages
// they count start from none and can be read by position. Where focus comes back through the event
// loop, the QTRY macros wait for it.
class TstCellInput : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void signs_data();
    void signs();
    void gridCellRefusesAndKeeps();
    void rowRuleFollowsItsRow();
    void boxRefusesOnLeaving();
    void boxPassedThroughKeepsItsText();
    void dateBoxTakesTypedDates_data();
    void dateBoxTakesTypedDates();
    void arrivingSelectsTheWholeBox_data();
    void arrivingSelectsTheWholeBox();
    void calendarPopupTakesTypedDates_data();
    void calendarPopupTakesTypedDates();
};

// A row gives a field name, the typed text, the value expected from it and the error. The marker
// "@date" stands for the date rule, which is not looked up by field name. An empty QVariant beside
// an error is a filler that rules() does not compare.
void TstCellInput::rules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("error");
    const QString notNumber = QStringLiteral("列只能输入数字，请重新输入！");
    QTest::newRow("amount") << "fk_je" << "12.5" << QVariant(12.5) << "";
    // Blanks around the number are ignored, and closing zeros do not count as decimals: 12.500 has
    // three digits after the point but is 12.5, which fits the two allowed.
    QTest::newRow("amount, trailing zeros") << "je" << " 12.500 " << QVariant(12.5) << "";
    // Refused, not rounded: 12.345 must not quietly become 12.35 or 12.34.
    QTest::newRow("amount, third decimal") << "fk_je" << "12.345" << QVariant() << "列最多保留2位小数，请重新输入！";
    QTest::newRow("negative") << "zk_je" << "-3" << QVariant(-3.0) << "";
    QTest::newRow("letters") << "fk_je" << "abc" << QVariant() << notNumber;
    // A usual text-to-number conversion would read this as 1000; the rule takes plain digits only.
    QTest::newRow("exponent") << "h_sl" << "1e3" << QVariant() << notNumber;
    // Another text that common conversions accept as a number.
    QTest::newRow("infinity") << "h_sl" << "inf" << QVariant() << notNumber;
    QTest::newRow("two points") << "h_dj" << "1.2.3" << QVariant() << notNumber;
    // Digits and point as a Chinese input method produces them in full-width mode count as
    // ordinary ones.
    QTest::newRow("full-width digits") << "h_sl" << QStringLiteral("１２．５") << QVariant(12.5) << "";
    // Quantities allow four decimals where amounts allow two, so the limit depends on the field's
    // name.
    QTest::newRow("quantity, four decimals") << "jy_h_sl" << "0.1234" << QVariant(0.1234) << "";
    QTest::newRow("quantity, fifth decimal") << "jy_h_sl" << "0.12345" << QVariant() << "列最多保留4位小数，请重新输入！";
    // The bound itself is already outside: the absolute value has to be below 1000000000000.
    QTest::newRow("amount too large") << "h_je" << "1000000000000" << QVariant()
                                      << "列超出允许的范围（绝对值须小于1000000000000），请重新输入！";
    // Clearing a cell is no error, and it gives an empty value, not 0.
    QTest::newRow("empty is null") << "h_sl" << "" << QVariant(QString()) << "";
    QTest::newRow("text column") << "memo" << "abc" << QVariant(QStringLiteral("abc")) << "";
    QTest::newRow("date") << "@date" << "2026-2-28" << QVariant(QStringLiteral("2026-02-28")) << "";
    // Eight digits are read as four for the year and two each for month and day; every accepted
    // form is stored with dashes and leading zeros.
    QTest::newRow("date, digits only") << "@date" << "20251231" << QVariant(QStringLiteral("2025-12-31")) << "";
    QTest::newRow("date, slashes") << "@date" << "2025/6/3" << QVariant(QStringLiteral("2025-06-03")) << "";
    QTest::newRow("date, full-width") << "@date" << QStringLiteral("２０２５年６月３日") << QVariant(QStringLiteral("2025-06-03")) << "";
    // June has 30 days. The message quotes the text as it was typed, not a corrected form.
    QTest::newRow("date, digits, 31 June") << "@date" << "20250631" << QVariant() << "列“20250631”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！";
    // A time behind the date is accepted and kept in the stored value.
    QTest::newRow("date with time") << "@date" << "2026-02-28 08:05:00" << QVariant(QStringLiteral("2026-02-28 08:05:00")) << "";
    QTest::newRow("month 13") << "@date" << "2026-13-45" << QVariant() << "列“2026-13-45”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！";
    QTest::newRow("30 February") << "@date" << "2026-02-30" << QVariant() << "列“2026-02-30”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！";
}

// Parses one text under one rule. The error is compared in every row, so an accepted text must
// also leave the error string empty.
void TstCellInput::rules()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, error);
    const CellInput rule = field == QLatin1String("@date") ? CellInput::date() : cell_input::for_field(field);
    QString e;
    const QVariant v = cell_input::parse(rule, typed, QStringLiteral("列"), &e);
    QCOMPARE(e, error);
    // A refused text has no value worth checking; only the message matters then.
    if (error.isEmpty())
        QCOMPARE(v, stored);
}

// The sign travels as an int and is cast back in signs(). The rows sit around zero, where the four
// rules differ.
void TstCellInput::signs_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    using S = CellInput::Sign;
    // The smallest negative number with four decimals, so no rounding to zero may hide the sign.
    QTest::newRow("not negative, -0.0001") << int(S::NotNegative) << "-0.0001" << "列不能为负数，请重新输入！";
    QTest::newRow("not negative, 0") << int(S::NotNegative) << "0" << "";
    // Minus zero counts as zero and passes.
    QTest::newRow("not negative, -0") << int(S::NotNegative) << "-0" << "";
    // Zero is not negative, so the rule for positive numbers has a message of its own for it.
    QTest::newRow("positive, 0") << int(S::Positive) << "0.00" << "列必须大于0，请重新输入！";
    // The same rule answers a negative number with the negative message, so the two refusals can
    // be told apart.
    QTest::newRow("positive, -1") << int(S::Positive) << "-1" << "列不能为负数，请重新输入！";
    QTest::newRow("positive, 0.0001") << int(S::Positive) << "0.0001" << "";
    QTest::newRow("not positive, 5") << int(S::NotPositive) << "5" << "列应为负数或0，请重新输入！";
    QTest::newRow("not positive, -5") << int(S::NotPositive) << "-5" << "";
    QTest::newRow("not positive, 0") << int(S::NotPositive) << "0" << "";
    QTest::newRow("any, -5") << int(S::Any) << "-5" << "";
    // The number is read before its sign: letters are letters whatever the rule.
    QTest::newRow("positive, letters") << int(S::Positive) << "-a" << "列只能输入数字，请重新输入！";
}

void TstCellInput::signs()
{
    QFETCH(int, sign);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QString e;
    // Only the error is of interest; the parsed value is dropped. The measure rule is the base
    // because it lets the four decimals of -0.0001 through to the sign check.
    cell_input::parse(CellInput::measure().with(CellInput::Sign(sign)), typed, QStringLiteral("列"), &e);
    QCOMPARE(e, error);
}

// "abc" and a third decimal typed into an amount cell are refused when Enter
// is pressed; the editor stays with the text selected; nothing is stored.
void TstCellInput::gridCellRefusesAndKeeps()
{
    // Made before any widget, so that the message log already points to the temporary folder when
    // the first refusal comes.
    gridtest::Sandbox box;
    // The grid works on a plain pointer to this dataset. It is declared before the grid and
    // therefore destroyed after it.
    auto ds = gridtest::buffer({ QStringLiteral("memo"), QStringLiteral("fk_je") }, { { QStringLiteral("a"), 7.0 } });
    DataGrid g;
    g.setDataset(ds.get());
    g.setReadOnly(false);
    // The bar divides the title into header levels; the refusal below names the column without it,
    // as 付款金额.
    g.setColumnTitle(1, QStringLiteral("付款|金额"));
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setFocus();
    g.setCurrentIndex(g.model()->index(0, 1));
    typeKeys(QStringLiteral("abc"));
    // The editor opened by the first key now has the focus. The pointer is kept to show that the
    // same editor stays open after the refusal.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(box.messageTexts().value(0), QStringLiteral("付款金额只能输入数字，请重新输入！"));
    // The refused text has not touched the 7.0 of the dataset.
    QCOMPARE(ds->value(0, 1).toDouble(), 7.0);
    // Waits, because the focus may return only when the event loop runs.
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // With the refused text selected, the next keys replace it and nothing has to be deleted by
    // hand.
    QCOMPARE(static_cast<QLineEdit *>(editor)->selectedText(), QStringLiteral("abc"));
    // 8.125 goes in over "abc". It is a number, so this time the decimals are what is refused.
    QTest::keyClicks(editor, QStringLiteral("8.125"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(box.messageTexts().value(1), QStringLiteral("付款金额最多保留2位小数，请重新输入！"));
    QTest::keyClicks(editor, QStringLiteral("8.12"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(ds->value(0, 1), QVariant(8.12));
    // Still the two refusals from before: taking 8.12 showed no message.
    QCOMPARE(box.messageTexts().size(), 2);

    // Left with a click elsewhere: refused all the same, then edited again.
    g.setCurrentIndex(g.model()->index(0, 1));
    typeKeys(QStringLiteral("x1"));
    // Moving to another cell ends the editing without Enter, which is the second way a value can
    // leave the editor.
    g.setCurrentIndex(g.model()->index(0, 0));
    QTRY_COMPARE(box.messageTexts().size(), 3);
    QCOMPARE(ds->value(0, 1), QVariant(8.12));
    // The grid goes back to the refused cell, although the move was to column 0.
    QCOMPARE(g.currentIndex().column(), 1);
}

// A rule of the row: the amount takes the sign of the row's due column, so
// "5" is refused in the row that owes -20 and taken in the one that owes 20.
void TstCellInput::rowRuleFollowsItsRow()
{
    gridtest::Sandbox box;
    // Column 0 is the amount due, column 1 the amount typed. The two rows differ only in the sign
    // of the due amount.
    auto ds = gridtest::buffer({ QStringLiteral("ys_je"), QStringLiteral("fk_je") }, { { 20.0, 0.0 }, { -20.0, 0.0 } });
    DataGrid g;
    g.setDataset(ds.get());
    g.setReadOnly(false);
    g.setColumnTitle(1, QStringLiteral("本次金额"));
    db::Dataset *rows = ds.get();
    // The rule is worked out from the row being edited: 20 gives NotNegative and takes 5, -20
    // gives NotPositive and refuses it. A due amount of 0 falls under NotNegative.
    g.setFieldInput(QStringLiteral("fk_je"), DataGrid::RowInput([rows](int row) {
        return CellInput::amount().with(rows->value(row, 0).toDouble() < 0 ? CellInput::Sign::NotPositive : CellInput::Sign::NotNegative);
    }));
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // The refused row comes last, since a refusal keeps its editor open and would disturb a row
    // that followed.
    for (int row : { 0, 1 }) {
        g.setFocus();
        g.setCurrentIndex(g.model()->index(row, 1));
        typeKeys(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Comparing the whole list shows two things at once: row 1 was refused, and row 0 caused no
    // message.
    QCOMPARE(box.messageTexts(), QStringList { QStringLiteral("本次金额应为负数或0，请重新输入！") });
    QCOMPARE(ds->value(0, 1).toDouble(), 5.0);
    QCOMPARE(ds->value(1, 1).toDouble(), 0.0);
}

void TstCellInput::boxRefusesOnLeaving()
{
    gridtest::Sandbox box;
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *amount = new QLineEdit(&w);
    auto *next = new QLineEdit(&w);
    layout->addWidget(amount);
    layout->addWidget(next);
    // From here on the box checks its text when the focus leaves it, and 金额 is the name used in
    // its messages.
    cell_input::attach(amount, CellInput::amount(), QStringLiteral("金额"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("12a"));
    // Tab tries to leave with "12a" in the box, which brings the message and sends the focus back.
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(box.messageTexts(), QStringList { QStringLiteral("金额只能输入数字，请重新输入！") });
    QTRY_COMPARE(QApplication::focusWidget(), amount);
    // The same rule can be asked without leaving the box; the answer follows the text, as the
    // change to 12.30 below shows.
    QVERIFY(!cell_input::box_text_valid(amount));
    amount->setText(QStringLiteral("12.30"));
    QVERIFY(cell_input::box_text_valid(amount));
    QTest::keyClick(amount, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), next);
    // The accepted text added no message to the first one.
    QCOMPARE(box.messageTexts().size(), 1);
}

// A box that must hold more than 0 and shows a proposed 0: passed through
// with Tab it keeps its text (the save refuses it); a 0 typed is refused.
void TstCellInput::boxPassedThroughKeepsItsText()
{
    gridtest::Sandbox box;
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *amount = new QLineEdit(QStringLiteral("0"), &w);
    auto *next = new QLineEdit(&w);
    layout->addWidget(amount);
    layout->addWidget(next);
    // Under this rule the proposed 0 is not a valid amount, which is what makes the two ways of
    // leaving the box differ.
    cell_input::attach(amount, CellInput::amount().with(CellInput::Sign::Positive), QStringLiteral("金额"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    amount->setFocus();
    QTRY_VERIFY(amount->hasFocus());
    // Nothing was typed, so leaving must neither show a message nor hold the focus.
    QTest::keyClick(amount, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), next);
    QVERIFY(box.messageTexts().isEmpty());
    QTest::keyClick(next, Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget(), amount);
    // Selected explicitly, so the new text replaces the proposed 0 instead of being added to it.
    amount->selectAll();
    // The same value as the proposed one, but typed by the user: now it is refused.
    QTest::keyClicks(amount, QStringLiteral("0.00"));
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(box.messageTexts(), QStringList { QStringLiteral("金额必须大于0，请重新输入！") });
    QTRY_COMPARE(QApplication::focusWidget(), amount);
}

// "2026-13-45" typed over the date: refused with a message, and the box
// goes back to the date it held; no other date is made of it.
void TstCellInput::dateBoxTakesTypedDates_data()
{
    // '^' selects the whole date, '>' moves right, '}' selects one character more, 'v' is the down arrow
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("leave"); // "enter" or "tab"
    QTest::addColumn<QDate>("stored"); // invalid: refused, the date kept
    // All rows start from 2026-03-15 with the cursor before the first digit, because the test
    // presses Home before the keys.
    QTest::newRow("whole date, separators") << "^2026-12-20" << "enter" << QDate(2026, 12, 20);
    QTest::newRow("whole date, digits only") << "^20261220" << "enter" << QDate(2026, 12, 20);
    QTest::newRow("slashes, single digits, left by Tab") << "^2026/1/5" << "tab" << QDate(2026, 1, 5);
    // Five steps right pass "2026-", two more select "03", and 11 takes its place while year and
    // day stay.
    QTest::newRow("over the month only") << ">>>>>}}11" << "enter" << QDate(2026, 11, 15);
    // Six steps right put the cursor inside the month, so the arrow lowers the month from 3 to 2
    // and leaves the day.
    QTest::newRow("down arrow on the month") << ">>>>>>v" << "enter" << QDate(2026, 2, 15);
    QTest::newRow("29 February of a leap year") << "^2028-02-29" << "tab" << QDate(2028, 2, 29);
    // Only the four digits of the year are selected, yet eight digits typed there are read as a
    // whole date and not squeezed into the year.
    QTest::newRow("whole date over the year") << "}}}}20260630" << "tab" << QDate(2026, 6, 30);
    QTest::newRow("whole date over the month") << ">>>>>}}2026/6/30" << "enter" << QDate(2026, 6, 30);
    // Eight steps right reach the day, and "15" is selected: a whole date typed over the day
    // replaces everything as well.
    QTest::newRow("whole date over the day") << ">>>>>>>>}}2026-06-30" << "tab" << QDate(2026, 6, 30);
    // Seven digits make no date, so the old one has to come back.
    QTest::newRow("no date over the year") << "}}}}2026063" << "enter" << QDate();
    QTest::newRow("30 February") << "^2026-02-30" << "enter" << QDate();
    QTest::newRow("month 13") << "^20261315" << "tab" << QDate();
    QTest::newRow("no day") << "^2026-12" << "enter" << QDate();
    QTest::newRow("letters") << "^2026-ab-01" << "enter" << QDate();
}

// Plays the keys of one row into a date box, then leaves it by Enter or Tab. Accepted dates must
// move the focus on without a message; refused ones must bring one message and the old date, after
// which a good date has to be accepted by the same box.
void TstCellInput::dateBoxTakesTypedDates()
{
    QFETCH(QString, keys);
    QFETCH(QString, leave);
    QFETCH(QDate, stored);
    gridtest::Sandbox box;
    QWidget w;
    auto *form = new QFormLayout(&w);
    auto *d = new DateEdit(QDate(2026, 3, 15), &w);
    d->setObjectName(QStringLiteral("dtp_jh_rq"));
    auto *next = new QLineEdit(&w);
    // The form label is what the refusal calls the box, without its colon.
    form->addRow(QStringLiteral("交货日期："), d);
    form->addRow(QStringLiteral("地址："), next);
    // Makes Enter go on to the next box, which the "enter" rows rely on. The window owns the
    // object.
    new EnterMovesFocus(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    // The click lands on the box's text, as the mouse puts it.
    QTest::mouseClick(d->findChild<QLineEdit *>(), Qt::LeftButton);
    QTRY_VERIFY(d->hasFocus());
    // Arriving by click can leave the whole text selected. Home drops that and puts the cursor at
    // position 0, from where the steps in the keys are counted.
    QTest::keyClick(d, Qt::Key_Home);
    for (const QChar ch : keys) {
        if (ch == QLatin1Char('^'))
            QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
        else if (ch == QLatin1Char('>'))
            QTest::keyClick(d, Qt::Key_Right);
        else if (ch == QLatin1Char('v'))
            QTest::keyClick(d, Qt::Key_Down);
        else if (ch == QLatin1Char('}'))
            QTest::keyClick(d, Qt::Key_Right, Qt::ShiftModifier);
        else
            QTest::keyClick(d, ch.toLatin1());
    }
    QTest::keyClick(d, leave == QLatin1String("tab") ? Qt::Key_Tab : Qt::Key_Return);
    if (stored.isValid()) {
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(d->date(), stored);
        // The text is compared as well as the date, since the box has to rewrite input such as
        // 2026/1/5 as 2026-01-05.
        QCOMPARE(d->text(), stored.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY2(box.messageTexts().isEmpty(), qPrintable(box.messageTexts().join(QLatin1Char('|'))));
        return;
    }
    // Refused, naming the box by its label; the box shows the date it holds, and keeps the focus.
    QTRY_COMPARE(box.messageTexts().size(), 1);
    // The quotation mark follows the label at once, so this also shows that the colon was removed.
    QVERIFY2(box.messageTexts().first().startsWith(QStringLiteral("交货日期“")), qPrintable(box.messageTexts().first()));
    QVERIFY(box.messageTexts().first().contains(QStringLiteral("不是有效的日期")));
    // The refused text must not change the date in part, for example the year alone.
    QCOMPARE(d->date(), QDate(2026, 3, 15));
    QCOMPARE(d->text(), QStringLiteral("2026-03-15"));
    QTRY_VERIFY(d->hasFocus());
    // Typed again, the date is taken.
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d, QStringLiteral("20270102"));
    QTest::keyClick(d, Qt::Key_Return);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(d->date(), QDate(2027, 1, 2));
}

// However the clerk arrives in a box (Tab, Shift+Tab, Enter, a click, the
// window's opening), its whole content is selected: what he types replaces
// it, and the box holds exactly that once left. Every kind of box: date,
// number, editable combo, spin box.
void TstCellInput::arrivingSelectsTheWholeBox_data()
{
    QTest::addColumn<QString>("how");
    // The way of arriving serves as the row's name and as its value, which the test compares to
    // choose its keys.
    for (const char *how : { "Tab", "Shift+Tab", "Enter", "click", "opening" })
        QTest::newRow(how) << QString::fromLatin1(how);
}

// Builds a form with the tested box between two plain ones, arrives in it the given way, types
// over it and leaves with Tab. All four kinds of box go through the same steps; only the widget,
// the typed text and the way to read the value differ.
void TstCellInput::arrivingSelectsTheWholeBox()
{
    QFETCH(QString, how);
    // The sandbox and window are made anew for each kind, so messages and focus do not carry over.
    for (int kind = 0; kind < 4; ++kind) {
        gridtest::Sandbox messages;
        QWidget w;
        auto *form = new QFormLayout(&w);
        auto *before = new QLineEdit(QStringLiteral("前"), &w);
        QWidget *box = nullptr;
        // A compound box has its selection in an inner line edit, so that widget is asked for the
        // selected text and clicked on.
        QLineEdit *text = nullptr; // where the box shows its text
        QString typed, expected;
        // Reads what the box holds after it was left, in the form that expected is written in.
        std::function<QString()> value;
        switch (kind) {
        case 0: {
            auto *d = new DateEdit(QDate(2026, 3, 15), &w);
            box = d;
            text = d->findChild<QLineEdit *>();
            // Typed without dashes and expected with them: the value is read as a date, not as the
            // text on screen.
            typed = QStringLiteral("20260630");
            expected = QStringLiteral("2026-06-30");
            value = [d] { return d->date().toString(Qt::ISODate); };
            break;
        }
        case 1: {
            auto *n = new QLineEdit(QStringLiteral("0"), &w);
            // Attached as in the amount tests, to show that the check on leaving and the selection
            // on arrival work together.
            cell_input::attach(n, CellInput::amount(), QStringLiteral("金额"));
            box = text = n;
            typed = expected = QStringLiteral("1234.56");
            value = [n] { return n->text(); };
            break;
        }
        case 2: {
            auto *c = new QComboBox(&w);
            c->setEditable(true);
            c->addItems({ QStringLiteral("应付冲款"), QStringLiteral("预付款"), QStringLiteral("现金") });
            box = c;
            text = c->lineEdit();
            // The second item of the list while the first is showing, so leftovers of the old text
            // would give a wrong result.
            typed = expected = QStringLiteral("预付款");
            value = [c] { return c->currentText(); };
            break;
        }
        default: {
            auto *s = new QDoubleSpinBox(&w);
            s->setDecimals(2);
            s->setMaximum(1e6);
            box = s;
            text = s->findChild<QLineEdit *>();
            typed = QStringLiteral("12.5");
            // The value is formatted with two decimals, so 12.5 comes back as 12.50.
            expected = QStringLiteral("12.50");
            value = [s] { return QString::number(s->value(), 'f', 2); };
            break;
        }
        }
        auto *after = new QLineEdit(QStringLiteral("后"), &w);
        form->addRow(QStringLiteral("前："), before);
        form->addRow(QStringLiteral("框："), box);
        form->addRow(QStringLiteral("后："), after);
        new EnterMovesFocus(&w);
        if (how == QLatin1String("opening")) {
            // This window chooses its opening box itself (not the first one).
            w.setProperty("zq_way_own", true);
            // The focus is set before the window is shown, so the box receives it as part of the
            // opening.
            box->setFocus();
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (how == QLatin1String("Tab") || how == QLatin1String("Enter")) {
            // A real click puts the focus in the neighbour first, so that Tab or Enter then takes
            // the ordinary way into the box.
            QTest::mouseClick(before, Qt::LeftButton);
            QTRY_VERIFY(before->hasFocus());
            QTest::keyClick(before, how == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
        } else if (how == QLatin1String("Shift+Tab")) {
            // Shift+Tab arrives from the other side, so it starts in the box behind.
            QTest::mouseClick(after, Qt::LeftButton);
            QTRY_VERIFY(after->hasFocus());
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == QLatin1String("click")) {
            // Clicks near the left edge, where an ordinary click would only set the cursor and
            // select nothing.
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(3, text->height() / 2));
        }
        // One row covers four boxes, so the number of the kind is added to a failure.
        QTRY_VERIFY2(box->hasFocus(), qPrintable(QString::number(kind)));
        // This is the state that makes the typed text a replacement; without it the keys would mix
        // with the old content.
        QCOMPARE(text->selectedText(), text->text());
        // Characters below 0x80 use their upper-case code as the key, which matches Qt's key
        // values; others have no key of their own and only carry the text.
        for (const QChar ch : typed) {
            // Chinese comes as the input method sends it: a key event carrying the text.
            QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), ch.unicode() < 0x80 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), ch.unicode() < 0x80 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                QString(ch), Qt::NoModifier);
        }
        // Leaving the box makes it take the typed text over, so the value is read only after the
        // focus has gone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(value(), expected);
        QVERIFY2(messages.messageTexts().isEmpty(), qPrintable(messages.messageTexts().join(QLatin1Char('|'))));
    }
}

// The calendar pop-up of a date box opened with a click on its arrow: it
// speaks Chinese; a date typed in it goes into the box and is read as any
// typed date (never the 1900-01-01 the pop-up's own editor made of
// "20260630"); arrow keys and Enter pick a day.
void TstCellInput::calendarPopupTakesTypedDates_data()
{
    QTest::addColumn<QString>("keys"); // '>' is the right arrow
    QTest::addColumn<QDate>("stored"); // invalid: refused, the date kept
    QTest::newRow("digits") << "20260630" << QDate(2026, 6, 30);
    QTest::newRow("slashes") << "2026/6/30" << QDate(2026, 6, 30);
    QTest::newRow("dashes") << "2026-06-30" << QDate(2026, 6, 30);
    // The refusal check at the end of the test quotes this very text, so both have to be changed
    // together.
    QTest::newRow("no date") << "20261345" << QDate();
    // Two steps right from the 15th reach the 17th, without anything being typed.
    QTest::newRow("picked with the arrows") << ">>" << QDate(2026, 3, 17);
}

// Opens the pop-up with the mouse, sends the keys to it and closes it with Enter. The result is
// then judged as in dateBoxTakesTypedDates(): the new date without a message, or one message and
// the old date.
void TstCellInput::calendarPopupTakesTypedDates()
{
    QFETCH(QString, keys);
    QFETCH(QDate, stored);
    gridtest::Sandbox messages;
    QWidget w;
    auto *form = new QFormLayout(&w);
    auto *d = new DateEdit(QDate(2026, 3, 15), &w);
    d->setObjectName(QStringLiteral("dtp_endrq"));
    auto *next = new QLineEdit(&w);
    form->addRow(QStringLiteral("终止日期："), d);
    form->addRow(QStringLiteral("备注："), next);
    new EnterMovesFocus(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The arrow at the right end of the box.
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(d->width() - 6, d->height() / 2));
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *popup = QApplication::activePopupWidget();
    // The button is found by the object name that Qt's calendar widget gives it, as the pop-up has
    // no other handle for it.
    auto *month = popup->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    // The box holds a date in March, so the Chinese month name shows both the language and the
    // page the calendar opened on.
    QCOMPARE(month->text(), QStringLiteral("三月"));
    // A picture is saved only when the variable names a folder; an ordinary run skips this.
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
        popup->grab().save(qEnvironmentVariable("ZQ_SCREENSHOT_DIR") + QStringLiteral("/calendar-popup.png"));
    // The key goes to whichever widget has the focus at that moment, since typing in the pop-up
    // may move it.
    for (const QChar ch : keys) {
        if (ch == QLatin1Char('>'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        else
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter has to close the pop-up in every row, also when the date is refused.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    if (stored.isValid()) {
        // Waits for the date, which may reach the box only after the pop-up has closed.
        QTRY_COMPARE(d->date(), stored);
        QCOMPARE(d->text(), stored.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY2(messages.messageTexts().isEmpty(), qPrintable(messages.messageTexts().join(QLatin1Char('|'))));
        return;
    }
    QTRY_COMPARE(messages.messageTexts().size(), 1);
    QVERIFY2(messages.messageTexts().first().startsWith(QStringLiteral("终止日期“20261345”不是有效的日期")),
             qPrintable(messages.messageTexts().first()));
    // The refused input leaves the box on the date it had before the pop-up was opened.
    QCOMPARE(d->date(), QDate(2026, 3, 15));
}

QTEST_MAIN(TstCellInput)
#include "tst_cell_input.moc"
