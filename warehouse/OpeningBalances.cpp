/*
 * Shows the opening date and amount (qc_rq, qc_je) of one table in an editable grid and writes
 * changed rows back. One widget serves three windows: the constructors at the end supply the
 * table, name column and dataset, and a flag that decides which columns can be edited and whether
 * new rows are stored. Rows are loaded on the first show and again whenever the grid reports
 * stored rows. Saving posts the grid, whose row writer is writeRow; existing rows are updated
 * through m_versions, which is read at each load.
 */
#include "warehouse/OpeningBalances.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/ColumnSizes.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/TextLimits.h"

#include <QDate>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

OpeningBalanceGrid::OpeningBalanceGrid(const Desc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
    , m_versions(desc.table)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Returns the toolbar's action along with the button, because a widget placed in a QToolBar is
    // shown or hidden through the action from addWidget, not through the widget.
    auto button = [this](const char *name, const QString &text, std::function<void()> handler) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, handler); });
        return std::pair { b, ToolBar1->addWidget(b) };
    };
    if (desc.accounts) {
        auto [b, a] = button("tb_add", QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
        tb_add = b;
        a->setVisible(false); // present but hidden
    }
    tb_save = button("tb_save", QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); }).first;
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); }).first;
    v->addWidget(ToolBar1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    // The grid's own sorting is off because titleClicked is connected below to grid_title_sort;
    // one click should not sort twice.
    DBGrid1->setSortOnTitleClick(false);
    grid_draw_cell(DBGrid1);
    DBGrid1->setRowWriter([this](db::Dataset *ds, int row) { writeRow(ds, row); });
    // Loading again after a store brings in the new versions too, so the next edit of the same row
    // starts from the current one.
    connect(DBGrid1, &DataGrid::storedRowsChanged, this, [this] { run_action(this, [&] { Action_activeExecute(); }); });
    DBGrid1->setKeyHook([this](QKeyEvent *e) { return grid_enter_key(DBGrid1, e->key()); });
    connect(DBGrid1, &DataGrid::titleClicked, this, [this](int column) { grid_title_sort(dataset(), DBGrid1, column); });
    v->addWidget(DBGrid1, 1);
    resize(520, 420);
}

// Asks the descriptor each time, so DM_A is dereferenced only when the dataset is needed, not when
// the window is constructed.
db::Dataset *OpeningBalanceGrid::dataset() const
{
    return m_desc.dataset();
}

void OpeningBalanceGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again when a hidden window reappears; a second load would replace edits not
    // yet saved.
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_activeExecute(); });
}

void OpeningBalanceGrid::Action_activeExecute()
{
    // Read before the rows. In the other order, a change made between the two queries would pair
    // old values with a new version, and a save could overwrite it unnoticed.
    m_versions.read(DM->adoc_main);
    // The column order is fixed: 0 autoid, 1 name, 2 date, 3 amount. The settings below and
    // writeRow address columns by these positions.
    open_grid_query(dataset(), DBGrid1,
        QStringLiteral("select autoid,%1,qc_rq,qc_je from %2 order by autoid").arg(m_desc.nameField, m_desc.table));
    DBGrid1->setReadOnly(false);
    DBGrid1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.table));
    const QStringList titles { QString(), QStringLiteral("名称"), QStringLiteral("初始日期"), QStringLiteral("初始金额") };
    // Zero means that no width is set; that column is hidden below.
    const int widths[] = { 0, 189, 143, 117 };
    for (int c = 0; c < 4; ++c) {
        DBGrid1->setColumnTitle(c, titles[c]);
        if (widths[c])
            DBGrid1->setLayoutWidth(c, widths[c]);
    }
    DBGrid1->setColumnVisible(0, false);
    DBGrid1->setColumnReadOnly(0, true);
    // Accounts can change name and amount, suppliers and customers date and amount. This has to
    // match the columns in writeRow's update statements, or an edit would be accepted and then
    // lost.
    DBGrid1->setColumnReadOnly(1, !m_desc.accounts);
    DBGrid1->setColumnReadOnly(2, m_desc.accounts);
    DBGrid1->setColumnReadOnly(3, false);
    DBGrid1->setFieldInput(QStringLiteral("qc_rq"), CellInput::date());
}

void OpeningBalanceGrid::writeRow(db::Dataset *ds, int row)
{
    const QString name = ds->value(row, 1).toString();
    // Only the first ten characters are checked, so "2024-03-01 00:00:00" passes and is handed on
    // whole, while "2024-02-30" is refused.
    const QString date = ds->value(row, 2).toString().trimmed();
    const QString amountText = ds->value(row, 3).toString().trimmed();
    // Values are checked before anything reaches the database.
    if (!date.isEmpty() && !QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        throw db::DbError(QStringLiteral("“%1”不是日期，日期格式为：0000-00-00").arg(date));
    bool ok = true;
    const double amount = amountText.isEmpty() ? 0.0 : amountText.toDouble(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("“%1”不是数字").arg(amountText));
    // An empty date is written as a typed null, not as an empty string.
    const QVariant dateValue = date.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(date);
    db::Connection &c = DM->adoc_main;
    if (m_desc.accounts
        && !textlimit::fits(this, DBGrid1->columnCaption(1), name,
            db::text_column_size(c, m_desc.table, m_desc.nameField)))
        throw RowRefused();
    // Without an autoid the row was appended in the grid and has no record yet, so it is inserted
    // instead of updated.
    const QVariant id = ds->value(row, 0);
    if (id.isNull() || id.toString().isEmpty()) {
        if (name.isEmpty() && date.isEmpty() && amountText.isEmpty())
            return; // an appended row left empty stores nothing
        // A new row: only an account can be stored this way (a supplier or
        // customer needs its code and area from its own master-data window).
        if (!m_desc.accounts)
            throw db::DbError(QStringLiteral("新行不能在此保存，请在资料中增加"));
        // Putting the new key into the row makes a later write of it an update; otherwise it would
        // be inserted a second time.
        ds->setValue(row, 0,
            c.insertReturningId(QStringLiteral("insert into zl_zhanghu(name,qc_rq,qc_je) values (?,?,?)"),
                { name, dateValue, amount }));
        return;
    }
    // The same record the master-data dialogs edit: claimed at the version
    // this grid read, in the unit of the update.
    m_versions.write(c, id, [&] {
        // The account update leaves out qc_rq, whose column is read-only for accounts; their
        // dateValue matters only for the insert above.
        if (m_desc.accounts)
            c.execute(QStringLiteral("update zl_zhanghu set name=?,qc_je=? where autoid=?"), { name, amount, id });
        else
            c.execute(QStringLiteral("update %1 set qc_rq=?,qc_je=? where autoid=?").arg(m_desc.table),
                { dateValue, amount, id });
    });
}

bool OpeningBalanceGrid::Action_saveExecute()
{
    return grid_post(DBGrid1);
}

void OpeningBalanceGrid::Action_closeExecute()
{
    // The dataset is a member of DM_A and does not end with the window, so it is closed
    // explicitly.
    dataset()->close();
    close();
}

void OpeningBalanceGrid::Action_addExecute()
{
    // Adds the row to the grid only; the database sees it when writeRow runs.
    grid_append(DBGrid1);
}

// The flag true makes names editable and lets writeRow insert. Its insert names zl_zhanghu
// directly, so the flag fits this table alone.
Tfrm_csh_zl_zhanghu::Tfrm_csh_zl_zhanghu(QWidget *owner)
    : OpeningBalanceGrid({ QStringLiteral("Tfrm_csh_zl_zhanghu"), QStringLiteral("账户初始"), QStringLiteral("zl_zhanghu"),
                             QStringLiteral("name"), true, [] { return &DM_A->adoq_csh_zl_zhanghu; } },
        owner)
{
}

// With false, names are read-only and new rows are refused; the name column here is k_name.
Tfrm_csh_zl_qy_gys::Tfrm_csh_zl_qy_gys(QWidget *owner)
    : OpeningBalanceGrid({ QStringLiteral("Tfrm_csh_zl_qy_gys"), QStringLiteral("供应商应付初始"),
                             QStringLiteral("zl_qy_gys"), QStringLiteral("k_name"), false,
                             [] { return &DM_A->adoq_csh_zl_qy_gys; } },
        owner)
{
}

Tfrm_csh_zl_qy_kehu::Tfrm_csh_zl_qy_kehu(QWidget *owner)
    : OpeningBalanceGrid({ QStringLiteral("Tfrm_csh_zl_qy_kehu"), QStringLiteral("客户应收初始"),
                             QStringLiteral("zl_qy_kehu"), QStringLiteral("k_name"), false,
                             [] { return &DM_A->adoq_csh_zl_qy_kehu; } },
        owner)
{
}
