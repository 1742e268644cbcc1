#pragma once

#include "documents/goods/GoodsDocDesc.h"

#include <QDialog>

class DataGrid;
class DocListFilters;
class GoodsDocEditor;
class QToolBar;
class QToolButton;

// What a pick-from-source dialog states about itself.
struct PickDesc
{
    QString className; // Tfrm_jxc_cg_rk_yddh
    QString caption; // 选择采购订单
    QString sourceBase; // jxc_cg_yd
    DocShape sourceShape = DocShape::Order;
    QString partnerTable = QStringLiteral("zl_qy_gys");
    QString partnerLabel = QStringLiteral("供应商名：");
    std::function<db::Dataset *()> headerDataset;
    std::function<db::Dataset *()> lineDataset;
    QString headerLayout; // layout file of the source's query list
    QString lineLayout; // layout file of the source's line grid
    // 确定 as `tb_ok` next to 重置, before the first separator (else `tb_print` after it).
    bool confirmFirst = false;
};

// The pick-from-source dialog: lists source documents with the query list's
// filters, shows the lines of one, and hands the chosen number to the editor,
// which loads it as a new, unapproved document (Edit_old_dh).
class PickSourceDialog : public QDialog
{
    Q_OBJECT
public:
    PickSourceDialog(const PickDesc &desc, GoodsDocEditor *editor);
    ~PickSourceDialog() override;

    DocListFilters *filters = nullptr;
    DataGrid *DBGridEh_zhu = nullptr;
    DataGrid *DBGridEh_mx = nullptr;
    QToolBar *ToolBar1 = nullptr;
    // tb_print: the 确定 button (object name tb_ok when the description puts it first).
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_close = nullptr;

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_chongExecute();
    void Action_mx_selectExecute();
    void Action_okExecute();
    QString Action_excelExecute();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    PickDesc m_desc;
    GoodsDocEditor *m_editor;
    db::Dataset *m_zhu = nullptr;
    db::Dataset *m_mx = nullptr;
    bool m_shown = false;
};
