#pragma once

#include <QList>
#include <QString>
#include <functional>

class HintPanel;
class LineDocumentEditor;
class QComboBox;
namespace db {
class Dataset;
}

// Where a goods line family keeps what the engine reads and fills.
struct GoodsLineLayout
{
    int unitColumn = 3; // a press here reads the unit's ratio again; -1: no unit column
    QList<int> attributeColumns { 7 }; // pick lists of the goods' attributes
    QString defaultUnitFlag = QStringLiteral("bit_cg"); // zl_hp_hj flag of the default unit (bit_cg / bit_xs)
    QString defaultAttribute; // attribute when the goods has none
    QString referencePrice = QStringLiteral("H.h_jia_cg_can"); // look-up's reference price
    bool hintShowsColour = true; // the goods hint list has colour and size
    // The goods hint hides colour and stock while the settings hint_show_color
    // / hint_show_stock are off (and sets its titles on every showing).
    bool hintSwitches = false;
    QString historyLines, historyHeader; // tables of the last price and discount
};

// The defaults of a goods on a new line.
struct GoodsDefaults
{
    QString unit, ratio, attribute, price, discount;
};

// A header box that must be filled before a goods is taken into a line:
// `status` goes to Panel_err, `box` to the message box.
struct FillRefusal
{
    QComboBox *combo;
    QString status, box;
};

// The goods line engine of the goods and stock editors: the goods look-up
// over code, pinyin initials, name, model and barcode with its hint panel
// Panel_tishi (0 found: a message; 1: filled at once; more: the list), the
// stock hint Panel_sl_tishi, the defaults of a goods (unit, attribute, last
// price and discount), the unit ratio read again and the line arithmetic
// (unit conversion and amounts through line_math).
class GoodsLineEngine
{
public:
    using Fill = std::function<void()>;

    // Builds both hint panels on the editor; `fill` takes the hint's current
    // row into the line.
    GoodsLineEngine(LineDocumentEditor *editor, const GoodsLineLayout &layout, Fill fill);

    HintPanel *goodsHint() const { return m_goods; }
    HintPanel *stockHint() const { return m_stock; }
    // The goods hint's rows: this editor's last look-up.
    db::Dataset &goodsRows() const;

    // Enter in column 0: the look-up of the typed text.
    void lookUp();
    // The goods hint under the line; `query` reruns it on the typed text.
    void showGoodsPanel(bool query);
    // The stock of the line's goods per warehouse and attribute.
    void refreshStockHint();
    // Checks the header boxes, then whether the hint has a current row; false
    // (with its message) when the line cannot be filled.
    bool canFill(const QList<FillRefusal> &refusals);
    // The goods' unit and attribute pick lists and its defaults.
    GoodsDefaults defaults(const QString &code, const QString &baseUnit);
    // A press on the unit column: the ratio of the chosen unit again.
    void reReadRatio();
    // Unit conversion and amounts of the current line (while it is edited).
    void recalculate();
    // The goods was not found: message, back to column 0.
    void notFound();

private:
    void openHint(const QString &text, bool withColour);
    void setHintColumns();

    LineDocumentEditor *m_editor;
    GoodsLineLayout m_layout;
    Fill m_fill;
    HintPanel *m_goods = nullptr;
    HintPanel *m_stock = nullptr;
};
