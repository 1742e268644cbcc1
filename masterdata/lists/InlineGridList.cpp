/*
 * Shows a master table in a grid that is edited in place, with columns, table and SQL taken from a
 * descriptor. Action_activeExecute() reads the record versions and the rows; edited rows come back
 * through writeRow(), which checks them and then inserts or updates. The status, default and
 * delete actions work on the current row and reload the list afterwards. Updates, defaults and
 * deletions claim their record through m_versions, so the versions must have been read with the
 * list first.
 */
#include "masterdata/lists/InlineGridList.h"

#include "database/ColumnSizes.h"
#include "platform/TextLimits.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/sysadmin/CommandBar.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace adminkit;

InlineGridList::InlineGridList(QWidget *owner, const InlineListDesc &desc)
    : QWidget(owner), m_desc(desc), m_versions(desc.table)
{
    setWindowTitle(desc.caption);
    auto *lay = new QVBoxLayout(this);
    CommandBar bar(this, lay);
    ToolBar1 = bar.toolBar();
    Action_add = bar.add(QStringLiteral("Action_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    Action_del = bar.add(QStringLiteral("Action_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    Action_save = bar.add(QStringLiteral("Action_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    Action_bit_en = bar.add(QStringLiteral("Action_bit_en"), QStringLiteral("状态[&Z]"), [this] { Action_bit_enExecute(); });
    // The default buttons exist only for tables that have the flag columns bit_cg and bit_xs; the
    // column name is what setDefault() receives.
    if (desc.defaultButtons) {
        Action_cg = bar.add(QStringLiteral("Action_cg"), QStringLiteral("采购默认"), [this] { setDefault(QStringLiteral("bit_cg")); });
        Action_xs = bar.add(QStringLiteral("Action_xs"), QStringLiteral("销售默认"), [this] { setDefault(QStringLiteral("bit_xs")); });
    }
    Action_close = bar.add(QStringLiteral("Action_close"), QStringLiteral("退出[&C]"), [this] { close(); });
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    grid_draw_cell(DBGrid1);
    // Storing a row goes through writeRow(), which refuses one by throwing.
    DBGrid1->setRowWriter([this](db::Dataset *ds, int row) { writeRow(ds, row); });
    connect(DBGrid1, &DataGrid::storedRowsChanged, this, [this] { run_action(this, [this] { Action_activeExecute(); }); });
    DBGrid1->setKeyHook([this](QKeyEvent *e) {
        // Escape takes back a row appended and not written, as 删除 does.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
            return dropNewRow();
        return grid_enter_key(DBGrid1, e->key());
    });
    lay->addWidget(DBGrid1, 1);
    resize(420, 400);
}

void InlineGridList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show loads the list; a show event on restoring the window does not requery.
    if (!m_shown) {
        m_shown = true;
        run_action(this, [this] { Action_activeExecute(); });
    }
}

void InlineGridList::closeEvent(QCloseEvent *e)
{
    query()->close();
    QWidget::closeEvent(e);
}

void InlineGridList::Action_activeExecute()
{
    // Versions are read before the rows. A change made by someone else in between then leaves an
    // older version here and the claim fails; the other way round, old values would be paired with
    // the new version.
    m_versions.read(DM->adoc_main);
    open_grid_query(query(), DBGrid1, m_desc.listSql + QStringLiteral(" order by Z.autoid"));
    DBGrid1->setReadOnly(false);
    DBGrid1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.table));
    int firstShown = -1;
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        const QString f = DBGrid1->columnFieldName(c);
        const InlineListColumn *col = nullptr;
        // Fields are matched to the descriptor without regard to case. A field with no entry is
        // hidden and read-only but stays in the dataset, which is how writeRow() can still read
        // autoid.
        for (const InlineListColumn &k : m_desc.columns)
            if (f.compare(QLatin1String(k.field), Qt::CaseInsensitive) == 0)
                col = &k;
        DBGrid1->setColumnVisible(c, col != nullptr);
        DBGrid1->setColumnReadOnly(c, !col || !col->editable);
        if (col) {
            DBGrid1->setColumnTitle(c, QString::fromUtf8(col->title));
            if (firstShown < 0)
                firstShown = c;
        }
    }
    // firstShown is still -1 when no field matched, and the selected column is then left alone.
    if (firstShown >= 0)
        DBGrid1->setSelectedColumn(firstShown);
}

// Every check comes before the first statement, so a refused row leaves the table untouched. Only
// editable columns are collected; cols and values grow together and must stay in the same order,
// because the marks are bound by position.
void InlineGridList::writeRow(db::Dataset *ds, int row)
{
    // A row is never stored without its name (a new row left empty, a
    // name typed away): refused before any statement, the operator kept on
    // the row (删除 takes a new row out of the grid).
    if (ds->value(row, QStringLiteral("name")).toString().trimmed().isEmpty()) {
        hint(this, QStringLiteral("名称不能为空，请重新录入！"));
        throw RowRefused();
    }
    QStringList cols;
    QVariantList values;
    for (const InlineListColumn &k : m_desc.columns) {
        if (!k.editable)
            continue;
        QVariant v = ds->value(row, QLatin1String(k.field));
        if (QLatin1String(k.field).startsWith(QLatin1String("bit_"))) {
            // A flag typed in the grid: a whole number or nothing else.
            bool ok = true;
            const QString text = v.toString().trimmed();
            // An empty flag counts as 0 and "1" gives 1, while "1.5" or "abc" clears ok and ends
            // in the error below.
            const int n = text.isEmpty() ? 0 : text.toInt(&ok);
            if (!ok)
                throw db::DbError(QStringLiteral("%1只能填写整数（1 表示是，0 表示否），不能是“%2”")
                                      .arg(QString::fromUtf8(k.title), text));
            v = n;
        } else if (!textlimit::fits(this, QString::fromUtf8(k.title), v.toString(),
                       db::text_column_size(DM->adoc_main, m_desc.table, QLatin1String(k.field)))) {
            throw RowRefused();
        }
        cols << QLatin1String(k.field);
        values << v;
    }
    const QVariant id = ds->value(row, QStringLiteral("autoid"));
    // A missing autoid marks a row that was never stored; dropNewRow() uses the same test.
    if (id.isNull() || id.toString().isEmpty()) {
        // One mark for each column: with name and bit_cg the statement reads (name,bit_cg)
        // values(?,?).
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        const QVariant newId = DM->adoc_main.insertReturningId(
            QStringLiteral("insert into %1(%2) values(%3)").arg(m_desc.table, cols.join(','), marks.join(',')), values);
        // With the new id in the row, its next write takes the update branch and dropNewRow() no
        // longer treats it as unwritten.
        ds->setValue(row, QStringLiteral("autoid"), newId);
        // The status and its caption are put into the row directly, so they show without rereading
        // the list.
        ds->setValue(row, QStringLiteral("bit_en"), 1);
        ds->setValue(row, QStringLiteral("bit_name"),
                     DM->adoc_main.scalar(QStringLiteral("select bit_name from czl_bit_en where bit_en=1")));
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=?");
        // The update runs inside the version claim for this id. The id is appended last because
        // its mark stands in the where clause, after those of the set list.
        m_versions.write(DM->adoc_main, id, [&] {
            DM->adoc_main.execute(QStringLiteral("update %1 set %2 where autoid=?").arg(m_desc.table, sets.join(',')),
                                  values + QVariantList{id});
        });
    }
}

void InlineGridList::Action_addExecute()
{
    if (!grid_append(DBGrid1))
        return;
    // The cursor in the new row's first shown column: what the operator
    // types next names the new row.
    const int row = query()->currentRow();
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (DBGrid1->isColumnVisible(c)) {
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, c));
            break;
        }
    DBGrid1->setFocus();
}

void InlineGridList::Action_saveExecute()
{
    // No SQL here: the statements for a row are in writeRow(), the grid's row writer.
    grid_post(DBGrid1);
}

void InlineGridList::Action_bit_enExecute()
{
    db::Dataset *q = query();
    // A row not yet written has a null autoid and no stored status to switch.
    if (!q->isOpen() || q->currentRow() < 0 || q->field(QStringLiteral("autoid")).isNull())
        return;
    // The id is kept before the change, since the reload in requeryOn() replaces the rows and the
    // cursor.
    const QVariant id = q->field(QStringLiteral("autoid"));
    toggle_bit_en(*q, m_desc.table, &m_versions);
    requeryOn(id);
}

// Reloads the list and puts the cursor back on the record with this id. If the record is no longer
// listed, the cursor stays where the reload left it.
void InlineGridList::requeryOn(const QVariant &id)
{
    Action_activeExecute();
    db::Dataset *q = query();
    // All rows are fetched first, so that rowCount() covers the whole list and not just the part
    // read so far.
    q->fetchAll();
    for (int r = 0; r < q->rowCount(); ++r)
        if (q->value(r, QStringLiteral("autoid")) == id) {
            q->setCurrentRow(r);
            return;
        }
}

// The flag becomes part of the SQL text, so it must be a column name from the code, never typed
// input. For id 3 the first statement sets the flag on row 3 and the second clears it on all other
// rows of the table.
void InlineGridList::setDefault(const QString &flag)
{
    db::Dataset *q = query();
    if (!q->isOpen() || q->currentRow() < 0)
        return;
    const QVariant id = q->field(QStringLiteral("autoid"));
    if (id.isNull())
        return;
    // Both statements are one unit of work: the flag never ends up on no row
    // or on two rows.
    // The row made the default is claimed; the others only lose the flag.
    confirm_run({{QStringLiteral("update %1 set %2=1 where autoid=?").arg(m_desc.table, flag), {id}},
                 {QStringLiteral("update %1 set %2=0 where autoid<>?").arg(m_desc.table, flag), {id}}},
                false, {&m_versions, id});
    requeryOn(id);
}

// Returns true only when it took an unwritten row out of the grid. Escape and 删除 both rely on
// false meaning that the current row is a stored one or that there is none.
bool InlineGridList::dropNewRow()
{
    db::Dataset *q = query();
    if (!q->isOpen() || q->currentRow() < 0)
        return false;
    const QVariant id = q->field(QStringLiteral("autoid"));
    if (!id.isNull() && !id.toString().isEmpty())
        return false;
    // A row appended but never written: it only leaves the grid.
    const int row = q->currentRow();
    // cancel() may or may not remove the row itself. With 5 rows before and 4 after, it is gone
    // and removing again would hit a neighbour; with 5 still there, removeRow() takes it out.
    const int count = q->rowCount();
    q->cancel(); // drops a row appended and typed into
    if (q->rowCount() == count)
        q->removeRow(row);
    return true;
}

void InlineGridList::Action_delExecute()
{
    db::Dataset *q = query();
    if (!q->isOpen() || q->currentRow() < 0)
        return;
    // Comes first because an unwritten row has no id for the checks and the delete statement
    // below.
    if (dropNewRow())
        return;
    const QVariant id = q->field(QStringLiteral("autoid"));
    // The record with autoid 1 is the system row and is refused before the guard tables are
    // queried.
    if (id.toString() == QLatin1String("1")) {
        hint(this, QString::fromUtf8(kSystemRow));
        return;
    }
    if (refuse_in_use(this, m_desc.guards, id))
        return;
    // The delete claims the version read with the list. The reload below follows without asking
    // whether a row was really deleted.
    confirm_run(QStringLiteral("delete from %1 where autoid=?").arg(m_desc.table), {id}, true, {&m_versions, id});
    Action_activeExecute();
}
