#pragma once

#include "documents/LineDocumentEditor.h"
#include "documents/goods/GoodsLineEngine.h"
#include "masterdata/GoodsPickTarget.h"

#include <functional>
#include <memory>

class StockDocEditor;

// The two warehouse documents: a transfer moves goods between warehouses
// and attributes; a stock-taking books the difference between the book and
// the counted quantity.
enum class StockDocKind { Transfer, Count };

// What a stock document states about itself (names, tables and datasets
// come with DocumentDesc).
struct StockDocDesc : DocumentDesc
{
    StockDocKind kind = StockDocKind::Transfer;
    std::function<QDialog *(StockDocEditor *)> makeSelect;
    std::function<QDialog *(StockDocEditor *)> makeColumnSettings;

    bool transfer() const { return kind == StockDocKind::Transfer; }
};

// The editor of a stock document: a supplier and warehouse header, goods
// lines through the goods line engine (look-up, hints, defaults, unit
// ratio, arithmetic), save through the numbering and line-save procedures,
// approval after validating the changed lines, print and export. The
// transfer (Tfrm_jxc_kc_db_zhu) and the stock-taking (Tfrm_jxc_kc_pd_zhu)
// state their header, line layout, checks and save call.
class StockDocEditor : public LineDocumentEditor, public GoodsPickTarget
{
    Q_OBJECT
public:
    ~StockDocEditor() override;

    const StockDocDesc &desc() const { return m_desc; }

    // Header (the transfer has the from/to warehouse and attribute boxes and
    // a contact; the stock-taking one warehouse).
    QComboBox *combox_kid = nullptr;
    QComboBox *combox_ckid = nullptr;
    QComboBox *combox_hkid = nullptr;
    QComboBox *combox_ckid_m = nullptr;
    QComboBox *combox_hkid_m = nullptr;
    QLineEdit *edit_lxr = nullptr;

    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;
    QFrame *Panel_sl_tishi = nullptr;
    DataGrid *DBGridEh_sl_tishi = nullptr;

    // Short lines of the document's stored lines (texts appended to
    // Panel_err); the number of short lines.
    int countShortLines();

public slots:
    void Action_lk_hpExecute() override;
    void Action_zl_hp_tishiExecute();
    void Action_zl_hp_fillExecute();
    void Action_zl_hp_fill_xuanzeExecute(QObject *sender) override;
    void Action_zl_sl_tishiExecute();

protected:
    // What a member adds to the shared rules and line layout.
    struct StockLayout
    {
        EditorRules rules;
        LineRules lines;
        GoodsLineLayout goods;
        int stockHintColumn = 0;
    };
    StockDocEditor(const StockDocDesc &desc, const StockLayout &layout, QWidget *owner);
    static StockLayout stockLayout();

    GoodsLineEngine &engine() { return *m_engine; }
    // Creates the boxes the header places (combox_kid, edit_dh, dtp_rq, combox_ckid).
    void makeHeaderBoxes(QWidget *top);

    void afterBuild() override;
    void fillHeaderCombos() override;
    int readHeader(const std::function<QString(const char *)> &t) override;
    void clearForNew() override;
    bool validate() override;
    void write() override;
    void lookUp() override;
    void downInFirstColumn() override;
    void listInFirstColumn() override;
    void linePressed() override;

    // --- Member hooks.
    // The header boxes' refusal ("" when they are right).
    virtual QString headerError() const = 0;
    // A line's refusal after the goods code; `v` reads a field of the row.
    virtual QString lineError(const std::function<QString(const char *)> &v) const = 0;
    virtual QString unitField() const = 0;
    // The line-save procedure's values of a row: `ids` holds the shared
    // ones (the row's warehouse, goods, attribute and unit ids among them),
    // `v` reads a field of the row as text.
    struct SaveIds
    {
        QString dh, rq;
        double bmid = 0, sellid = 0, kid = 0;
        double ckid = 0, hid = 0, hkid = 0, hjid = 0;
    };
    virtual QVariantList saveArgs(const SaveIds &ids, const std::function<QString(const char *)> &v) = 0;
    // Header boxes that must be filled before a goods is taken into a line.
    virtual QList<FillRefusal> fillRefusals() const = 0;
    virtual void fillLine(const PickedGoods &g, const QString &refPrice, bool fromPicker) = 0;

    // Ends a fill: the cursor to the unit column, the hint closed.
    void fillDone();
    QString m_kid; // the supplier of the last validation
    StockDocDesc m_desc;

private:
    std::unique_ptr<GoodsLineEngine> m_engine;
    GoodsLineLayout m_goodsLayout;
    int m_stockHintColumn;
};

// The ids of master data by name (id_of) and whether a name exists.
QString stock_id_of(const char *table, const char *column, const QString &value);
bool stock_name_exists(const char *table, const char *column, const QString &value);
