/*
 * Builds a searchable list window from a MasterListDesc: filter boxes, grid, an optional code tree
 * and the commands. Action_showExecute runs on the first show and again when the column settings
 * ask for it; it loads the tree and the box items, queries, prepares the report and applies the
 * right flags. Action_selectExecute is where the list's rows are read: it turns the boxes into
 * conditions, reads the record versions, opens the query and lays out the columns. Tree selection,
 * the query command and a successful deletion lead there too. Grid and report share the dataset
 * m_ds, whose current row decides which record is edited or deleted.
 */
#include "masterdata/MasterListForm.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "masterdata/MasterSupport.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"
#include "platform/Mnemonics.h"
#include "platform/SpreadsheetExport.h"
#include "platform/TreeLoader.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The grid's viewport reports double clicks also below the last row and on
// an empty list, which the picker needs.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject *parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning true ends the event here, so the view does not emit its own doubleClicked for
        // the mouse and the handler runs once. The doubleClicked connection in the form's
        // constructor is thereby left to the keyboard.
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_f();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

// A null pointer or another kind of widget gives an empty string, since qobject_cast returns null
// for both.
QString boxText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<QComboBox *>(w))
        return b->currentText();
    return QString();
}

void clearBox(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->clear();
    } else if (auto *b = qobject_cast<QComboBox *>(w)) {
        b->setCurrentIndex(-1);
        // Typed text need not belong to an item, so it is emptied in its own right besides
        // dropping the selection.
        if (b->isEditable())
            b->setEditText(QString());
    }
}

} // namespace

MasterListForm::MasterListForm(const MasterListDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window), m_desc(desc), m_versions(desc.table)
{
    setWindowTitle(desc.caption);
    // The dataset belongs to DM_ZL and is not freed here; forms described with the same dataset
    // name work on the same rows. The name must exist there: the assertion below disappears in
    // release builds, and the pointer is used unchecked from then on.
    m_ds = DM_ZL->dataset(desc.dataset);
    Q_ASSERT(m_ds);
    m_report = new report::ReportRunner(this);
    // Templates live in rep/ of the installation folder (the program's own
    // folder when installed; ZQ_INSTALL_DIR in tests and scripted runs).
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));

    auto *outer = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    outer->addWidget(ToolBar1);

    auto *right = new QWidget(this);
    auto *rlay = new QVBoxLayout(right);
    rlay->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), right);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    rlay->addWidget(GroupBox1);
    DBGridEh1 = new DataGrid(right);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFooterVisible(false);
    // Title clicks are sorted by grideh_title_sort, connected further down, instead of by the grid
    // itself.
    DBGridEh1->setSortOnTitleClick(false);
    DBGridEh1->setDataset(m_ds);
    rlay->addWidget(DBGridEh1, 1);

    // Without a tree table TreeView1 stays null, and the methods that touch it test for that.
    if (!desc.treeTable.isEmpty()) {
        auto *split = new QSplitter(this);
        TreeView1 = new QTreeWidget(split);
        TreeView1->setObjectName(QStringLiteral("TreeView1"));
        TreeView1->setHeaderHidden(true);
        split->addWidget(TreeView1);
        split->addWidget(right);
        // Pane 1 is the filters and grid; it takes the extra width when the window grows, while
        // the tree keeps its own.
        split->setStretchFactor(1, 1);
        split->setSizes({180, 720});
        outer->addWidget(split, 1);
        connect(TreeView1, &QTreeWidget::currentItemChanged, this, &MasterListForm::TreeView1Change);
    } else {
        outer->addWidget(right, 1);
    }
    // Needs GroupBox1, which becomes the parent of the boxes and carries their layout.
    buildFilters();

    // Commands.
    auto act = [this](const char *name, const QString &t, void (MasterListForm::*slot)()) {
        QAction *a = md::makeAction(this, QString::fromLatin1(name), t);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *aAdd = act("Action_add", QStringLiteral("增加[&A]"), &MasterListForm::Action_addExecute);
    QAction *aDel = act("Action_del", QStringLiteral("删除[&D]"), &MasterListForm::Action_delExecute);
    QAction *aEdit = act("Action_edit", QStringLiteral("修改[&S]"), &MasterListForm::Action_editExecute);
    QAction *aPrint = act("Action_print", QStringLiteral("打印[&L]"), &MasterListForm::Action_printExecute);
    QAction *aExcel = md::makeAction(this, QStringLiteral("Action_excel"), QStringLiteral("导出[&Q]"));
    // Connected through a lambda because this slot returns a QString and so does not fit the void
    // slot pointer that act takes.
    connect(aExcel, &QAction::triggered, this, [this] { Action_excelExecute(); });
    QAction *aSelect = act("Action_select", QStringLiteral("查询[&S]"), &MasterListForm::Action_selectExecute);
    QAction *aClear = act("Action_chonglu", QStringLiteral("重录[&Q]"), &MasterListForm::Action_chongluExecute);
    QAction *aSet = act("Action_set", QStringLiteral("列设置"), &MasterListForm::Action_setExecute);
    QAction *aPrive = act("Action_prive", QStringLiteral("预览"), &MasterListForm::Action_priveExecute);
    QAction *aSheji = act("Action_sheji", QStringLiteral("设计"), &MasterListForm::Action_shejiExecute);
    QAction *aClose = act("Action_close", QStringLiteral("退出[&C]"), &MasterListForm::Action_closeExecute);

    tb_add = md::addToolButton(ToolBar1, QStringLiteral("tb_add"), aAdd);
    tb_del = md::addToolButton(ToolBar1, QStringLiteral("tb_del"), aDel);
    tb_edit = md::addToolButton(ToolBar1, QStringLiteral("tb_edit"), aEdit);
    tb_print = md::addToolButton(ToolBar1, QStringLiteral("tb_print"), aPrint);
    if (desc.printDropDown) {
        auto *m = new QMenu(tb_print);
        m->setObjectName(QStringLiteral("PopupMenu_print"));
        md::addPopupItem(m, QStringLiteral("N_print"), QStringLiteral("打印"), aPrint);
        md::addPopupItem(m, QStringLiteral("N_prieve"), QStringLiteral("预览"), aPrive);
        md::addPopupItem(m, QStringLiteral("N_sheji"), QStringLiteral("设计"), aSheji);
        tb_print->setMenu(m);
        tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    }
    tb_excel = md::addToolButton(ToolBar1, QStringLiteral("tb_excel"), aExcel);
    tb_select = md::addToolButton(ToolBar1, QStringLiteral("tb_select"), aSelect);
    tb_chonglu = md::addToolButton(ToolBar1, QStringLiteral("tb_chonglu"), aClear);
    // When the description turns column settings off, the button stays null;
    // Action_qx_caozuoExecute accepts that.
    if (desc.columnSettings)
        tb_colset = md::addToolButton(ToolBar1, QStringLiteral("tb_colset"), aSet);
    tb_close = md::addToolButton(ToolBar1, QStringLiteral("tb_close"), aClose);
    // Comes after the toolbar and the filter labels are built. Some captions share a letter here:
    // 修改 and 查询 both carry &S, 导出 and 重录 both &Q.
    mnemonics::resolve(this);

    if (desc.popup) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        n_add = md::addPopupItem(PopupMenu1, QStringLiteral("n_add"), QStringLiteral("增加"), aAdd);
        N_del = md::addPopupItem(PopupMenu1, QStringLiteral("N_del"), QStringLiteral("删除"), aDel);
        N_edit = md::addPopupItem(PopupMenu1, QStringLiteral("N_edit"), QStringLiteral("修改"), aEdit);
        N_select = md::addPopupItem(PopupMenu1, QStringLiteral("N_select"), QStringLiteral("查询"), aSelect);
        N_excel = md::addPopupItem(PopupMenu1, QStringLiteral("N_excel"), QStringLiteral("导出"), aExcel);
        N_print = md::addPopupItem(PopupMenu1, QStringLiteral("N_print"), QStringLiteral("打印"), aPrint);
        N_prieve = md::addPopupItem(PopupMenu1, QStringLiteral("N_prieve"), QStringLiteral("预览"), aPrive);
        N_sheji = md::addPopupItem(PopupMenu1, QStringLiteral("N_sheji"), QStringLiteral("设计"), aSheji);
        if (desc.columnSettings)
            N_colset = md::addPopupItem(PopupMenu1, QStringLiteral("N_colset"), QStringLiteral("列设置"), aSet);
        // Grid and tree open the same menu. TreeView1 is null for lists without a tree and is
        // skipped.
        for (QWidget *w : QList<QWidget *>{DBGridEh1, TreeView1}) {
            if (!w)
                continue;
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(w, &QWidget::customContextMenuRequested, this,
                    [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
        }
    }

    connect(DBGridEh1, &DataGrid::titleClicked, this,
            [this](int column) { grideh_title_sort(m_ds, DBGridEh1, column); });
    grideh_row_color(DBGridEh1);
    // The filter is set on the viewport because a scroll area receives its mouse events there, not
    // on the grid widget itself.
    DBGridEh1->viewport()->installEventFilter(new DoubleClickFilter(this, [this] { DBGridEh1DblClick(); }));
    // Enter on a row (the grid tells it as a double click) opens the record,
    // in a picker takes the row, and there Space does too.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    if (desc.picks)
        DBGridEh1->setKeyHook([this](QKeyEvent *e) {
            // Space takes the row when it is pressed without modifiers and a row is current.
            // Shift+Space or an empty grid returns false, so the hook does not claim the key.
            if (e->key() != Qt::Key_Space || e->modifiers() != Qt::NoModifier || !DBGridEh1->currentIndex().isValid())
                return false;
            DBGridEh1DblClick();
            return true;
        });
    if (desc.enterMovesFocus)
        new EnterMovesFocus(this);
    resize(980, 560);
}

MasterListForm::~MasterListForm() = default;

// Makes one labelled box per filter and records it in m_boxes under its object name, the key by
// which the other methods find it. Object names must be unique within a description, as a second
// insert would replace the first box in the hash.
void MasterListForm::buildFilters()
{
    auto *grid = new QGridLayout(GroupBox1);
    int i = 0;
    for (const FilterDesc &f : m_desc.filters) {
        QWidget *w = nullptr;
        if (f.kind == FilterKind::Edit) {
            w = new QLineEdit(GroupBox1);
        } else {
            auto *b = new QComboBox(GroupBox1);
            b->setEditable(true);
            // Text typed as a condition must not become an entry of the list, since the entries
            // stand for existing records.
            b->setInsertPolicy(QComboBox::NoInsert);
            b->setMinimumWidth(120);
            if (f.kind == FilterKind::YesNo)
                b->addItems({QString(), QStringLiteral("是"), QStringLiteral("否")});
            // Records (outlets, areas, categories …) are filtered by what is
            // typed; an entry of the list names its record.
            if (f.kind != FilterKind::YesNo)
                lookup::attachCondition(b);
            w = b;
        }
        w->setObjectName(f.objectName);
        auto *label = new QLabel(f.label, GroupBox1);
        label->setBuddy(w);
        // Four filters go on a row, each using two grid columns. The sixth filter, i = 5, lands on
        // row 1 with its label in column 2 and its box in column 3.
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(w, i / 4, (i % 4) * 2 + 1);
        m_boxes.insert(f.objectName, w);
        ++i;
    }
    // The box was laid out (empty) before it had a layout: its size is
    // taken afresh, or the conditions stay squeezed to nothing.
    GroupBox1->updateGeometry();
}

void MasterListForm::fillBoxes()
{
    for (const FilterDesc &f : m_desc.filters) {
        // Text boxes and the fixed yes/no list have no statement to load from. One belongs on
        // combo filters alone: for a text box the cast below gives null.
        if (f.itemsSql.isEmpty())
            continue;
        auto *b = qobject_cast<QComboBox *>(m_boxes.value(f.objectName));
        fill_combo(b, f.itemsSql);
    }
}

void MasterListForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events also arrive when the window is restored or shown again; the flag keeps those
    // from reloading everything and dropping the operator's position. It is set before the call,
    // so a show event arriving during loading does not start a second run.
    if (!m_shown) {
        m_shown = true;
        Action_showExecute();
    }
}

void MasterListForm::Action_showExecute()
{
    run_action(this, [this] {
        // The tree goes first, because selecting its node writes a caption into a filter box that
        // the query below reads.
        if (TreeView1) {
            // Selecting the first node runs the node handler once (and the query).
            db::Dataset *treeQuery =
                m_desc.treeTable == QLatin1String("zl_h_kind") ? &DM_ZL->adoq_zl_h_kind : &DM_ZL->adoq_zl_qy;
            load_tree(treeQuery, QStringLiteral("select * from ") + m_desc.treeTable + QStringLiteral("  order by code asc"),
                      TreeView1);
        }
        fillBoxes();
    });
    // Comes after fillBoxes because the conditions are read from the boxes. For a list without a
    // tree this is the first read.
    Action_selectExecute();
    m_report->loadTemplate(m_desc.report);
    m_report->setDataset(m_ds);
    if (m_desc.smallToBig)
        m_report->setUserFunction(report::smallToBigFunction());
    Action_qx_caozuoExecute();
}

// Turns the selected node into a filter: its code is looked up in the tree table, the caption
// found goes into the box named by treeBox, and the query runs again. If no such box exists, only
// the query runs.
void MasterListForm::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1 ? TreeView1->currentItem() : nullptr;
    // The current item is null when the tree is emptied, for example during a reload; the list is
    // then left as it is.
    if (!node)
        return;
    const QString code = md::codePart(node->text(0));
    // The local code is captured by reference, which relies on run_action calling the function
    // before it returns.
    run_action(this, [&] {
        const QString caption = query_value(QStringLiteral("select caption as zhi from ") + m_desc.treeTable
                                                + QStringLiteral(" where code=?"),
                                            {code});
        if (auto *b = qobject_cast<QComboBox *>(m_boxes.value(m_desc.treeBox))) {
            // A caption that is not among the items gives index -1, which selects nothing;
            // setEditText still puts it in the box as typed text.
            b->setCurrentIndex(b->findText(caption));
            b->setEditText(caption);
        }
    });
    Action_selectExecute();
}

void MasterListForm::Action_selectExecute()
{
    run_action(this, [this] {
        // The base statement already ends in a where clause, so each filter can append its
        // condition to it. Texts and binds are collected together in st and must stay in step, as
        // both go to the same open call.
        md::Statement st{m_desc.sql, {}};
        for (const FilterDesc &f : m_desc.filters) {
            QWidget *box = m_boxes.value(f.objectName);
            const QString t = boxText(box);
            auto *combo = qobject_cast<QComboBox *>(box);
            // Separates an entry chosen from the list from free text. Only the TreeCode case
            // treats the two differently.
            const bool picked = combo && lookup::pickedItem(combo) >= 0;
            switch (f.kind) {
            case FilterKind::Edit:
            case FilterKind::Combo: // an entry of the list too: its name is held by others' names
                st.likeAny(f.columns, t);
                break;
            case FilterKind::YesNo:
                st.yesNo(f.columns.value(0), t);
                break;
            case FilterKind::TreeCode:
                // A listed caption selects its record and those below it; a
                // typed text every listed record whose caption holds it, with
                // those below each.
                if (picked) {
                    st.codePrefix(f.columns.value(0), md::codePart(t));
                } else if (!t.isEmpty()) {
                    // Typed text is matched against the captions in the box, ignoring case. If it
                    // occurs in three entries, three codes are collected and rows under any of
                    // them qualify. With no match the list of codes is empty and is still passed
                    // on.
                    QStringList codes;
                    for (int i = 0; i < combo->count(); ++i)
                        if (combo->itemText(i).contains(t, Qt::CaseInsensitive))
                            codes << md::codePart(combo->itemText(i));
                    st.codePrefixes(f.columns.value(0), codes);
                }
                break;
            }
        }
        // Rows in the same, stable order on every engine.
        if (!m_desc.orderBy.isEmpty())
            st.sql += QStringLiteral(" order by ") + m_desc.orderBy;
        // The versions are read before the rows. A record changed between the two reads is then
        // held at an older version than the one shown; the other order would pair old rows with a
        // newer version, and a deletion could claim a state the operator never saw.
        if (!m_desc.table.isEmpty())
            m_versions.read(DM->adoc_main);
        m_ds->close();
        // Has to precede the open, so that the stock values read already include the months just
        // charged.
        if (m_desc.stockValues)
            charge_marked_months();
        m_ds->open(st.sql, st.binds);
        // The columns are set up again after each open. If the layout file fails to apply, the
        // error is shown and the rows just read stay in the grid.
        if (m_desc.layoutName.isEmpty()) {
            applyFixedColumns();
        } else {
            QString error;
            if (column_layout::apply(DBGridEh1, m_desc.layoutName, &error) == column_layout::Result::Failed)
                msg::standard_error(this, error);
        }
    });
}

// Hides every column that the description does not name and gives the named ones their title and
// width. Field names are compared without regard to case, and the columns keep the order they have
// in the grid.
void MasterListForm::applyFixedColumns()
{
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        const QString field = DBGridEh1->columnFieldName(c);
        bool shown = false;
        for (const FixedColumn &col : m_desc.fixedColumns) {
            if (field.compare(QLatin1String(col.field), Qt::CaseInsensitive) == 0) {
                DBGridEh1->setColumnTitle(c, QString::fromUtf8(col.title));
                DBGridEh1->setLayoutWidth(c, col.width);
                shown = true;
            }
        }
        DBGridEh1->setColumnVisible(c, shown);
    }
}

QString MasterListForm::currentId() const
{
    return md::idOrZero(md::currentField(m_ds, QStringLiteral("autoid")));
}

// Shows the editor by its class name with this list as owner, then hands it the id. A form that
// does not implement RecordEditor is shown without a record.
void MasterListForm::openEditor(const QString &id)
{
    run_action(this, [&] {
        QWidget *w = show_form(m_desc.editClass, this);
        // RecordEditor is a plain interface outside the QObject hierarchy, so the cast across from
        // QWidget needs dynamic_cast, not qobject_cast.
        if (auto *ed = dynamic_cast<RecordEditor *>(w))
            ed->openRecord(id);
    });
}

void MasterListForm::Action_addExecute()
{
    openEditor(QStringLiteral("0"));
}

void MasterListForm::Action_editExecute()
{
    openEditor(currentId());
}

void MasterListForm::DBGridEh1DblClick()
{
    // Double clicks are reported on an empty list too, so the rows are checked first. The record
    // opened is the dataset's current row, also when the click fell below the last one.
    if (m_ds->isOpen() && !m_ds->isEmpty())
        Action_editExecute();
}

void MasterListForm::Action_delExecute()
{
    // The id is taken before anything is asked or run, so the deletion concerns the row that was
    // current when the command was given.
    const QString id = currentId();
    run_action(this, [&] {
        // When deleteRecord returns true the list is read again, which also refreshes m_versions.
        // Otherwise rows and versions stay as they were.
        if (md::deleteRecord(this, m_desc.table, id, m_desc.inUseCounts, m_desc.systemRowOne, m_desc.alsoDelete,
                             &m_versions))
            Action_selectExecute();
    });
}

void MasterListForm::Action_printExecute()
{
    printTo(nullptr);
}

bool MasterListForm::printTo(QPrinter *printer)
{
    // Print, preview and design each bind the dataset again first, so all three work on the rows
    // the list holds at that moment.
    m_report->setDataset(m_ds);
    return m_report->print(printer);
}

void MasterListForm::Action_priveExecute()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void MasterListForm::Action_shejiExecute()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

QString MasterListForm::Action_excelExecute()
{
    // Exports from the grid, not from the dataset directly.
    return grideh_to_excel({DBGridEh1}, this);
}

void MasterListForm::Action_chongluExecute()
{
    for (const FilterDesc &f : m_desc.filters) {
        // An empty clearBoxes means all boxes are cleared; otherwise just those named in it. The
        // query is not run, so the rows shown stay until the next 查询.
        if (m_desc.clearBoxes.isEmpty() || m_desc.clearBoxes.contains(f.objectName)) {
            QWidget *w = m_boxes.value(f.objectName);
            clearBox(w);
        }
    }
}

void MasterListForm::Action_setExecute()
{
    // The base class returns null here, and the command then does nothing. A dialog returned must
    // come from new, because it is deleted once its modal loop ends.
    if (ColumnSettingsDialog *d = createColumnSettings()) {
        d->exec();
        delete d;
    }
}

void MasterListForm::Action_closeExecute()
{
    close();
}

void MasterListForm::Action_qx_caozuoExecute()
{
    // Lists that do not follow the right flags keep all their commands visible.
    if (!m_desc.rights)
        return;
    // One flag governs the toolbar button and the popup item together. Either may be null, when
    // the description leaves out the popup menu or the column settings.
    auto apply = [](QToolButton *b, QAction *item, bool on) {
        if (b)
            md::setToolVisible(b, on);
        if (item)
            item->setVisible(on);
    };
    apply(tb_add, n_add, right_add);
    apply(tb_del, N_del, right_del);
    apply(tb_edit, N_edit, right_edit);
    apply(tb_print, N_print, right_print);
    apply(tb_excel, N_excel, right_excel);
    apply(tb_select, N_select, right_select);
    apply(tb_colset, N_colset, right_colset);
    // 设计 has no toolbar button of its own, hence the null. The flags are read at this moment; a
    // later change shows when the method runs again.
    apply(nullptr, N_sheji, right_sheji);
}

// ---------------------------------------------------------------- column settings

ListColumnSettings::ListColumnSettings(MasterListForm *owner)
    : ColumnSettingsDialog(owner), m_owner(owner)
{
}

DataGrid *ListColumnSettings::ownerGrid() const
{
    return m_owner->DBGridEh1;
}

// The name comes from the list's description, so the dialog edits the same layout file that
// Action_selectExecute applies. Lists with the same name share one layout.
QString ListColumnSettings::layoutName() const
{
    return m_owner->desc().layoutName;
}

void ListColumnSettings::rerunOwner()
{
    // The layout is applied as part of a read, so new settings appear by repeating the opening
    // sequence. That reloads tree, box items, rows and report template as well, and applies the
    // right flags again.
    m_owner->Action_showExecute();
}
