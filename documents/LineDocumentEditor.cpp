/*
 * Builds the line grid of a document window and turns keys, clicks and menu commands into changes
 * of the line buffer m_lines. buildBody makes the grid and wires it; DBGridEh1 is null until then,
 * so nothing that uses the grid may run earlier. A key goes through lineKey, and Enter outside
 * column 0 goes on to enterPathKey, which walks the step table in m_lineRules. Lines are computed
 * by Action_mouse_clickExecute, a hook that is empty here. With bit_en at 1 the document is closed
 * to new, removed and typed lines, while moving and looking stay possible.
 */
#include "documents/LineDocumentEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "documents/HintPanel.h"
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"
#include "platform/CellInput.h"
#include "database/procedures/ProcSupport.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/Typing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

LineDocumentEditor::LineDocumentEditor(const DocumentDesc &desc, const EditorRules &rules, QWidget *owner)
    : DocumentEditor(desc, rules, owner)
{
}

LineDocumentEditor::~LineDocumentEditor() = default;

void LineDocumentEditor::lineButtons(DocumentCommands &c)
{
    tb_addrow = c.addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    tb_delrow = c.addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    c.addSeparator();
}

void LineDocumentEditor::buildBody(QVBoxLayout *v)
{
    DocumentCommands &c = commands();
    PopupMenu_main = c.lineMenu();
    // The pop-up is optional. Without it N_save, N12, N13 and N_printz stay null, while the two
    // row items are made in the fallback menu further down.
    if (PopupMenu_main) {
        N_addrow = c.addMenuItem(QStringLiteral("N_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
        N_delrow = c.addMenuItem(QStringLiteral("N_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
        c.addMenuSeparator();
        N_save = c.addMenuItem(QStringLiteral("N_save"), QStringLiteral("保存"), [this] { Action_saveExecute(); });
        c.addMenuSeparator();
        N12 = c.addMenuItem(QStringLiteral("N12"), m_lineRules.n12Text, [this] { Action_lk_hpExecute(); });
        N13 = c.addMenuItem(QStringLiteral("N13"), QStringLiteral("查看库存"), [this] { Action_lk_kcExecute(); });
        extraMenuItems(c);
        c.addMenuSeparator();
        N_printz = c.addMenuItem(QStringLiteral("N_printz"), QStringLiteral("打印"), [this] { Action_printExecute(); });
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(false);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(20);
    DBGridEh1->setSortOnTitleClick(false);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    if (m_lines)
        DBGridEh1->setDataset(m_lines);
    // Without a line pop-up the grid offers the line commands and the print menu.
    QMenu *context = PopupMenu_main;
    if (!context) {
        context = new QMenu(this);
        context->setObjectName(QStringLiteral("PopupMenu_lines"));
        N_addrow = context->addAction(QStringLiteral("增加行"));
        N_addrow->setObjectName(QStringLiteral("N_addrow"));
        connect(N_addrow, &QAction::triggered, this, [this] { run_command(this, [&] { Action_rowaddExecute(); }); });
        N_delrow = context->addAction(QStringLiteral("删除行"));
        N_delrow->setObjectName(QStringLiteral("N_delrow"));
        connect(N_delrow, &QAction::triggered, this, [this] { run_command(this, [&] { Action_rowdelExecute(); }); });
        if (PopupMenu_print) {
            context->addSeparator();
            // addActions shares the print menu's QAction objects instead of copying them, so an
            // item disabled there is disabled here too.
            context->addActions(PopupMenu_print->actions());
        }
    }
    // The position arrives in viewport coordinates, as with other Qt scroll areas, so it is mapped
    // through the viewport; mapping through the grid would shift the menu by the size of the
    // headers.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this, context](const QPoint &p) { context->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &DataGrid::titleClicked, this, [this](int column) {
        // No sorting while a line is being edited, so the rows do not change order under an open
        // edit.
        if (m_lines && !m_lines->isEditing())
            grideh_title_sort(m_lines, DBGridEh1, column);
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { lineDoubleClicked(); }); });
    connect(DBGridEh1, &QAbstractItemView::pressed, this, [this] { run_action(this, [&] { linePressed(); }); });
    // Leaving a cell of a line being edited, by Tab, an arrow key or a
    // click, computes the line as Enter does; so does a value stored by an
    // editor closed any other way (a click into the empty grid or out of it).
    auto computeLine = [this](const QModelIndex &at) {
        // The calculation takes no row and the line helpers work on the current one, so a cell
        // left on another row must not start it: leaving row 2 when row 3 is already current
        // computes nothing.
        if (m_lines && m_lines->isEditing() && m_lines->currentRow() == at.row())
            run_action(this, [&] { Action_mouse_clickExecute(); });
    };
    connect(DBGridEh1, &DataGrid::cellLeft, this, computeLine);
    connect(DBGridEh1, &DataGrid::cellTyped, this, computeLine);
    // A command first finishes the typing (the cell stored, see
    // run_command), then computes the line being edited as Enter would.
    typing::on_finish(this, [this] {
        if (m_lines && m_lines->isEditing() && m_lines->currentRow() >= 0)
            Action_mouse_clickExecute();
        // Always true, so the calculation never holds back the command that asked for the typing
        // to be finished.
        return true;
    });
    //connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
    //    [this] { run_action(this, [&] { currentLineChanged(); }); });
    DBGridEh1->setKeyHook([this](QKeyEvent *e) {
        bool consumed = false;
        run_action(this, [&] { consumed = lineKey(e); });
        return consumed;
    });
    // Typing or a click into the empty grid starts the first line.
    DBGridEh1->setLineStarter([this] {
        bool made = false;
        run_action(this, [&] { made = ensureLine(); });
        return made;
    });
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
}

RightsTargets LineDocumentEditor::rightsTargets()
{
    RightsTargets t = DocumentEditor::rightsTargets();
    t.addRow = tb_addrow;
    t.delRow = tb_delrow;
    t.addRowItem = N_addrow;
    t.delRowItem = N_delrow;
    t.saveItem = N_save;
    // The single targets may be null, as N_save is without the line pop-up, but the list must not
    // receive a null entry.
    if (N_printz)
        t.printItems << N_printz;
    return t;
}

QList<DataGrid *> LineDocumentEditor::exportGrids()
{
    return { DBGridEh1 };
}

void LineDocumentEditor::enterBody()
{
    // The end of the upper row: into the lines, ready to type a goods code.
    ensureLine();
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void LineDocumentEditor::showLines()
{
    if (!m_lines)
        return;
    m_lines->close();
    // The number is bound at each call, so the header has to show its document before the lines
    // are read.
    m_lines->open(linesSql(), { headerNumber() });
    m_lines->markSaved();
}

void LineDocumentEditor::showLayout()
{
    column_layout::apply(DBGridEh1, m_doc.layoutName);
    DBGridEh1->setFooters(m_rules.footers);
    // The kind's typed numbers, by its row of the procedures' guard table:
    // a cell refuses what the save would.
    using N = accountdb::TypedNumber::Sign;
    for (const accountdb::TypedNumber &n : accountdb::typed_numbers(m_doc.header())) {
        // The scale picks the rule: a field kept to kMoneyScale decimals is typed as an amount,
        // any other scale as a measure. The switch below only adds the sign.
        const CellInput rule = n.decimals == kMoneyScale ? CellInput::amount() : CellInput::measure();
        const QString field = QString::fromLatin1(n.field);
        switch (n.sign) {
        case N::Any:
            DBGridEh1->setFieldInput(field, rule);
            break;
        case N::NotNegative:
            DBGridEh1->setFieldInput(field, rule.with(CellInput::Sign::NotNegative));
            break;
        case N::Positive:
            DBGridEh1->setFieldInput(field, rule.with(CellInput::Sign::Positive));
            break;
        case N::OfDocument:
            // The sign differs from line to line here, so the grid gets a function instead of a
            // fixed rule. For a row where owedSign gives -1 the cell takes zero or less, for +1
            // zero or more, and for 0 either sign.
            DBGridEh1->setFieldInput(field, DataGrid::RowInput([this, rule](int row) {
                const int owed = owedSign(row);
                return rule.with(owed > 0 ? CellInput::Sign::NotNegative : owed < 0 ? CellInput::Sign::NotPositive : CellInput::Sign::Any);
            }));
            break;
        }
    }
}

void LineDocumentEditor::lockStoredBoxes()
{
    DocumentEditor::lockStoredBoxes();
    // Set both ways from bit_en, so the grid opens again when the next document shown is not
    // approved.
    DBGridEh1->setReadOnly(bit_en == 1);
}

void LineDocumentEditor::Action_lk_kcExecute()
{
    write_log(QStringLiteral("库存报表"));
    const QString cls = QStringLiteral("Tfrm_jxc_kucunrep");
    if (!form_registered(cls)) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("此功能尚未提供"));
        return;
    }
    show_form(cls, this);
}

// ---------------------------------------------------------------------------
// Lines

QString LineDocumentEditor::lineText(const QString &field) const
{
    // A missing line, an unknown field and an empty value all give the same empty text; a caller
    // that must tell them apart has to ask the buffer itself.
    if (!m_lines || m_lines->currentRow() < 0 || m_lines->fieldIndex(field) < 0)
        return QString();
    return m_lines->field(field).toString();
}

void LineDocumentEditor::setLineValue(const QString &field, const QVariant &value)
{
    // Without a current line or with a field this statement does not select, the value is dropped
    // silently, which lets one routine serve kinds of documents with different columns.
    if (m_lines && m_lines->currentRow() >= 0 && m_lines->fieldIndex(field) >= 0)
        m_lines->setField(field, value);
}

bool LineDocumentEditor::ensureLine()
{
    // False for an approved document even when it has lines, so a press there computes nothing.
    if (!m_lines || !m_lines->isOpen() || bit_en == 1)
        return false;
    if (m_lines->isEmpty()) {
        m_lines->appendRow();
        if (m_lineRules.firstLineInitialised)
            initNewLine();
        // Noted after initNewLine, so the starting values belong to the untouched state and Escape
        // can still take the line back.
        noteNewLine();
    }
    return true;
}

void LineDocumentEditor::setFirstColumnHint(HintPanel *panel)
{
    // Only the pointer is kept, so the panel has to live as long as the editor uses it.
    m_firstColumnHint = panel;
    panel->follow(DBGridEh1, 0);
}

void LineDocumentEditor::moveToColumn(int column)
{
    int c = column;
    if (m_lineRules.skipHidden)
        while (c < DBGridEh1->columnCount() && !DBGridEh1->isColumnVisible(c))
            ++c;
    // With skipHidden and columns 5 and 6 hidden, a step to 5 selects 7. When no shown column is
    // left to the right, the search runs past the end and the column asked for is selected after
    // all.
    DBGridEh1->setSelectedColumn(c < DBGridEh1->columnCount() ? c : column);
}

void LineDocumentEditor::followColumn(int column, HintPanel *panel, std::function<void()> refresh)
{
    panel->follow(DBGridEh1, column);
    m_columnHints.append({ column, panel, std::move(refresh) });
}

void LineDocumentEditor::showColumnHint(const ColumnHint &h)
{
    h.refresh();
    // An empty hint is no help: it does not open over the lines.
    QAbstractItemModel *m = h.panel->grid()->model();
    // A model that loads in portions can report 0 rows while more wait to be fetched, so both are
    // asked before the hint counts as empty.
    if (m->rowCount() == 0 && !m->canFetchMore(QModelIndex())) {
        h.panel->hide();
        return;
    }
    h.panel->show();
    // show() does nothing on a panel already visible, so place() is what moves an open hint to the
    // line that is current now.
    h.panel->place();
}

void LineDocumentEditor::currentLineChanged()
{
    // An open hint shows the current line's figures, or closes when the
    // current cell left its column.
    const int col = DBGridEh1->selectedColumn();
    for (const ColumnHint &h : std::as_const(m_columnHints)) {
        if (!h.panel->isVisible())
            continue;
        if (col == h.column)
            showColumnHint(h);
        else
            h.panel->hide();
    }
}

void LineDocumentEditor::linePressed()
{
    if (ensureLine())
        Action_mouse_clickExecute();
}

void LineDocumentEditor::downInFirstColumn()
{
    if (!m_firstColumnHint)
        return;
    m_firstColumnHint->open();
}

void LineDocumentEditor::lineDoubleClicked()
{
    // The result is ignored on purpose of the flow below: hints open on an approved document too,
    // where ensureLine returns false.
    ensureLine();
    const int col = DBGridEh1->selectedColumn();
    if (col != 0 && m_firstColumnHint)
        m_firstColumnHint->hide();
    for (const ColumnHint &h : std::as_const(m_columnHints)) {
        if (col == h.column) {
            h.refresh();
            h.panel->show();
            h.panel->place();
        }
    }
    if (col == 0)
        listInFirstColumn();
}

bool LineDocumentEditor::lineKey(QKeyEvent *e)
{
    if (!m_lines)
        return false;
    // The hook runs before the grid acts on the key, so this is the column the cursor is still in,
    // not the one it is about to reach.
    const int col = DBGridEh1->selectedColumn();
    if (col != 0 && m_firstColumnHint)
        m_firstColumnHint->hide();
    if (e->key() == Qt::Key_Escape) {
        hideHints();
        // Consumed only when a new line was really taken back; otherwise the grid receives Escape
        // itself.
        return bit_en != 1 && dropUntouchedNewLine();
    }
    // Hint panels follow their column.
    for (const ColumnHint &h : std::as_const(m_columnHints)) {
        if (col == h.column)
            showColumnHint(h);
        else
            h.panel->hide();
    }
    // An approved document's lines are only looked at: the keys move, and
    // Enter opens nothing.
    if (bit_en == 1)
        return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_Down) {
        if (col == 0) {
            downInFirstColumn();
            return true;
        }
        // Appending is tested first and wins over downArrowMoves. Without it the key goes back to
        // the grid, which does the moving, in column 0 unless downArrowMoves keeps the column.
        if (m_lineRules.downArrowAppends) {
            Action_rowaddExecute();
            return true;
        }
        if (!m_lineRules.downArrowMoves)
            DBGridEh1->setSelectedColumn(0);
        return false;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (col == 0) {
        lookUp();
        return true;
    }
    return enterPathKey(col);
}

bool LineDocumentEditor::enterPathKey(int col)
{
    // Tested before the path, so a step stored for the last column is not used when Enter is
    // pressed there.
    if (col == m_lineRules.lastColumn) {
        Action_rowaddExecute();
        return true;
    }
    const auto it = m_lineRules.enterPath.constFind(col);
    if (it == m_lineRules.enterPath.constEnd())
        return m_lineRules.enterOffPathConsumed;
    EnterStep s = *it;
    // At most one turn per entry of the path. If passed-over columns lead to each other in a
    // circle, the loop ends and the cursor stays where it is instead of the window hanging.
    for (int steps = 0; steps < m_lineRules.enterPath.size(); ++steps) {
        if (s.recalc)
            Action_mouse_clickExecute();
        // With next 6 and whenHidden 8, the step goes to 6 while that column is shown and to 8
        // while it is hidden. A whenHidden of -1 leaves next as it is.
        const int to = s.whenHidden >= 0 && !DBGridEh1->isColumnVisible(s.next) ? s.whenHidden : s.next;
        const auto on = m_lineRules.enterPath.constFind(to);
        // A column passed over: on along its own step (its recalculation included).
        if (on != m_lineRules.enterPath.constEnd() && passedOnEnter(to)) {
            // With steps 4 to 5 and 5 to 6 and column 5 passed over, the step of 5 takes over and
            // Enter in 4 lands on 6.
            s = *on;
            continue;
        }
        moveToColumn(to);
        break;
    }
    return true;
}

bool LineDocumentEditor::passedOnEnter(int column) const
{
    if (DBGridEh1->columnFieldName(column).compare(QLatin1String("jy_h_bv"), Qt::CaseInsensitive) != 0)
        return false;
    // Without a goods code there is no unit to judge, so Enter stops in the column.
    const QString code = lineText(QStringLiteral("h_code"));
    if (code.isEmpty())
        return false;
    const QString kind = goods_units::conversion(code, lineText(QStringLiteral("jy_h_jldw"))).kind;
    return kind == line_math::fixedRatio() || kind == line_math::noRatio();
}

void LineDocumentEditor::noteNewLine()
{
    // Without a buffer the row becomes -1, which also ends the loop below at once and leaves
    // nothing for Escape to take back.
    m_newRow = m_lines ? m_lines->currentRow() : -1;
    m_newValues.clear();
    for (int f = 0; m_newRow >= 0 && f < m_lines->fieldCount(); ++f)
        m_newValues << m_lines->value(m_newRow, f);
}

bool LineDocumentEditor::dropUntouchedNewLine()
{
    // m_newRow is a bare index and may have gone out of date, so the line must still be current,
    // last and in the Inserted state, with as many fields as were noted, before it is removed.
    if (!m_lines || m_newRow < 0 || m_lines->currentRow() != m_newRow || m_newRow != m_lines->rowCount() - 1
        || m_lines->rowState(m_newRow) != db::Dataset::RowState::Inserted || m_newValues.size() != m_lines->fieldCount())
        return false;
    // Leaving a cell computes the line, which turns empty figures into 0:
    // that is no typing.
    auto blank = [](const QVariant &v) {
        if (v.isNull() || v.toString().isEmpty())
            return true;
        bool number = false;
        const double d = v.toString().toDouble(&number);
        return number && d == 0;
    };
    for (int f = 0; f < m_newValues.size(); ++f) {
        const QVariant now = m_lines->value(m_newRow, f);
        // A quantity noted as null that now reads 0 is blank on both sides and passes; one noted
        // as 1 that now reads 0 counts as typed and keeps the line.
        if (now != m_newValues.at(f) && !(blank(now) && blank(m_newValues.at(f))))
            return false;
    }
    // Read before the row goes, because the removal can move the selection.
    const int column = DBGridEh1->selectedColumn();
    m_lines->removeRow(m_newRow);
    // Forgotten at once, so a second Escape cannot remove the line that is now last.
    m_newRow = -1;
    if (m_lines->rowCount() > 0)
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(m_lines->rowCount() - 1, std::max(column, 0)));
    return true;
}

void LineDocumentEditor::Action_rowaddExecute()
{
    if (bit_en == 1 || !guardsPass(m_rules.guards.rows))
        return;
    if (!m_lines || !m_lines->isOpen())
        return;
    // The line being left is stored and computed first, as leaving its cell
    // would (a cell still being typed in included).
    if (!typing::finish(this))
        return;
    m_lines->appendRow();
    DBGridEh1->setFocus();
    // Runs after appendRow because setLineValue writes to the current line, and before noteNewLine
    // so that its values count as untouched.
    initNewLine();
    noteNewLine();
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(m_lines->currentRow(), 0));
}

void LineDocumentEditor::Action_rowdelExecute()
{
    if (bit_en == 1 || !guardsPass(m_rules.guards.rows))
        return;
    // An empty buffer has no current row to remove, so that is ruled out first.
    if (m_lines && m_lines->isOpen() && !m_lines->isEmpty())
        m_lines->removeRow(m_lines->currentRow());
}
