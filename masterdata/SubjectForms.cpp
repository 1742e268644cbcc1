/*
 * Runs the list windows and edit forms of four small tables tied to accounting subjects: payment
 * accounts, tax rates, auxiliary subjects and stock costing. SubjectListForm shows the rows and
 * opens the edit form named in its description by class name; SubjectEditForm loads one row, saves
 * it and then reloads the list, also found by name. The classes at the end only fill in
 * descriptions, so a new column or rule usually belongs there. List and editor both keep versions
 * read before the rows, and pass them on when deleting or saving.
 */
#include "masterdata/SubjectForms.h"

#include <QKeyEvent>

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/ColumnSizes.h"
#include "database/RecordVersion.h"
#include "masterdata/MasterSupport.h"
#include "platform/DataGrid.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Offers enabled subjects only. A record that points to a disabled one still shows and saves its
// name, because openRecord and Action_save query czl_km without the bit_en condition.
const QString kSubjectList = QStringLiteral("select allname as name from czl_km where bit_en=1 order by code asc");
const QString kOutletList = QStringLiteral("select caption as name from csys_wd where bit_en=1 order by code asc");

} // namespace

// ---------------------------------------------------------------- list

SubjectListForm::SubjectListForm(const SubjectListDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window), m_desc(desc), m_versions(desc.table)
{
    setWindowTitle(desc.caption);
    // The dataset is fetched by name from DM_ZL and not created here, so the name in the
    // description has to exist there.
    m_ds = DM_ZL->dataset(desc.dataset);
    Q_ASSERT(m_ds);

    auto *lay = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    lay->addWidget(ToolBar1);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFooterVisible(false);
    DBGridEh1->setDataset(m_ds);
    // The grid's own sorting is off because the titleClicked connection below sorts the dataset
    // through grid_title_sort; with both, a click would be handled twice.
    DBGridEh1->setSortOnTitleClick(false);
    lay->addWidget(DBGridEh1);

    Action_add = md::makeAction(this, QStringLiteral("Action_add"), QStringLiteral("增加[&A]"));
    Action_del = md::makeAction(this, QStringLiteral("Action_del"), QStringLiteral("删除[&D]"));
    Action_up = md::makeAction(this, QStringLiteral("Action_up"), QStringLiteral("修改[&S]"));
    Action_close = md::makeAction(this, QStringLiteral("Action_close"), QStringLiteral("退出[&C]"));
    auto *tbAdd = md::addToolButton(ToolBar1, QStringLiteral("tb_add"), Action_add);
    auto *tbDel = md::addToolButton(ToolBar1, QStringLiteral("tb_del"), Action_del);
    md::addToolButton(ToolBar1, QStringLiteral("tb_edit"), Action_up);
    md::addToolButton(ToolBar1, QStringLiteral("tb_close"), Action_close);
    md::setToolVisible(tbAdd, desc.canAdd);
    md::setToolVisible(tbDel, desc.canDelete);
    // Hiding the button is not enough: the action itself is disabled too, so it cannot be
    // triggered another way.
    Action_add->setEnabled(desc.canAdd);
    Action_del->setEnabled(desc.canDelete);

    connect(Action_add, &QAction::triggered, this, &SubjectListForm::Action_addExecute);
    connect(Action_del, &QAction::triggered, this, &SubjectListForm::Action_delExecute);
    connect(Action_up, &QAction::triggered, this, &SubjectListForm::Action_upExecute);
    connect(Action_close, &QAction::triggered, this, [this] {
        // Closing the dataset makes the next showEvent load the rows afresh.
        m_ds->close();
        close();
    });
    connect(DBGridEh1, &DataGrid::titleClicked, this,
            [this](int column) { grid_title_sort(m_ds, DBGridEh1, column); });
    if (desc.drawCellColours)
        grid_draw_cell(DBGridEh1);
    if (desc.doubleClickEdits)
        connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &SubjectListForm::Action_upExecute);
    else
        // Where a double click opens nothing, Enter on a row still opens it, as 修改 does.
        DBGridEh1->setKeyHook([this](QKeyEvent *e) {
            // Returning false lets the grid handle the key as usual. Return and the keypad's Enter
            // are different keys in Qt, so both are tested, and without a current row there is
            // nothing to open.
            if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || !DBGridEh1->currentIndex().isValid())
                return false;
            Action_up->trigger();
            return true;
        });
    resize(760, 420);
}

void SubjectListForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events can come more than once. Loading only while the dataset is closed keeps the rows
    // and the current position when the window is merely shown again.
    if (!m_ds->isOpen())
        Action_active();
}

// Reloads everything: at the first showing, after a deletion and after a save in the editor. It
// starts with the versions and then reads the rows, so a change stored between the two steps is
// not taken for one the list already knows.
void SubjectListForm::Action_active()
{
    run_action(this, [this] {
        m_versions.read(DM->adoc_main);
        m_ds->close();
        m_ds->open(m_desc.sql);
        // Opening the statement brings all its fields, so columns without an entry in the
        // description are hidden here at each load. Names are compared without regard to case: the
        // statements say kmName while the descriptions say kmname.
        for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
            const QString field = DBGridEh1->columnFieldName(c);
            bool shown = false;
            for (const SubjectColumn &col : m_desc.columns) {
                if (field.compare(QLatin1String(col.field), Qt::CaseInsensitive) == 0) {
                    DBGridEh1->setColumnTitle(c, QString::fromUtf8(col.title));
                    shown = true;
                }
            }
            DBGridEh1->setColumnVisible(c, shown);
        }
    });
}

void SubjectListForm::openEditor(const QString &id)
{
    run_action(this, [&] {
        // The editor is looked up by class name and may not be found, hence the test. It is shown
        // first and filled afterwards.
        if (auto *ed = show_form<SubjectEditForm>(m_desc.editClass, this))
            ed->openRecord(id);
    });
}

// Tests canAdd again, since this slot can also be called directly and not only through the
// disabled action.
void SubjectListForm::Action_addExecute()
{
    if (m_desc.canAdd)
        openEditor(QStringLiteral("0"));
}

void SubjectListForm::Action_upExecute()
{
    openEditor(md::idOrZero(md::currentField(m_ds, QStringLiteral("autoid"))));
}

void SubjectListForm::Action_delExecute()
{
    if (!m_desc.canDelete)
        return;
    // The id is taken before deleteRecord runs, so the deletion concerns the row that was current
    // when the operator asked for it.
    const QString id = md::idOrZero(md::currentField(m_ds, QStringLiteral("autoid")));
    run_action(this, [&] {
        // deleteRecord gets the count statements that show whether the row is in use, and the
        // versions read with the list. The list is reloaded only if it reports a deletion.
        if (md::deleteRecord(this, m_desc.table, id, m_desc.inUseCounts, m_desc.systemRowOne, {}, &m_versions))
            Action_active();
    });
}

// ---------------------------------------------------------------- editor

SubjectEditForm::SubjectEditForm(const SubjectEditDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window), m_desc(desc)
{
    // Builds all the boxes at once from the field table. They stay empty, and the subject and
    // outlet lists unfilled, until openRecord runs.
    setWindowTitle(desc.caption);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    for (const SubjectField &f : desc.fields) {
        QWidget *w = nullptr;
        QLabel *label = nullptr;
        switch (f.kind) {
        case SubjectFieldKind::Text:
        case SubjectFieldKind::Number: {
            auto *e = new QLineEdit(this);
            if (f.kind == SubjectFieldKind::Number)
                e->setValidator(new QDoubleValidator(e));
            w = e;
            break;
        }
        case SubjectFieldKind::Choice:
        case SubjectFieldKind::FreeCombo:
        case SubjectFieldKind::Subject:
        case SubjectFieldKind::Outlet: {
            auto *b = new QComboBox(this);
            // Only Choice is a closed list. The other three accept typing, and a subject or outlet
            // name typed there is resolved at the save.
            b->setEditable(f.kind != SubjectFieldKind::Choice);
            b->setInsertPolicy(QComboBox::NoInsert);
            b->addItems(f.items);
            b->setMinimumWidth(240);
            if (f.kind == SubjectFieldKind::Subject || f.kind == SubjectFieldKind::Outlet)
                md::attachFindNext(b);
            w = b;
            break;
        }
        case SubjectFieldKind::Check:
            w = new QCheckBox(f.label, this);
            break;
        case SubjectFieldKind::Radio: {
            auto *g = new QGroupBox(f.label, this);
            auto *h = new QHBoxLayout(g);
            // The first item stands for 1 and the second for 0. For bit_ru with 进项 and 销项, the
            // button rb_bit_ru_1 is 进项 and rb_bit_ru_0 is 销项. widgetValue and setWidgetValue find
            // the buttons by these names, so the pattern must stay the same in all three places.
            auto *on = new QRadioButton(f.items.value(0), g);
            on->setObjectName(QStringLiteral("rb_") + f.column + QStringLiteral("_1"));
            auto *off = new QRadioButton(f.items.value(1), g);
            off->setObjectName(QStringLiteral("rb_") + f.column + QStringLiteral("_0"));
            h->addWidget(on);
            h->addWidget(off);
            w = g;
            break;
        }
        }
        w->setObjectName(f.objectName);
        // Check boxes and option groups show their own caption and take the whole row; they get no
        // entry in m_labels.
        if (f.kind == SubjectFieldKind::Check || f.kind == SubjectFieldKind::Radio) {
            form->addRow(w);
        } else {
            label = new QLabel(f.label, this);
            form->addRow(label, w);
        }
        w->setEnabled(!f.disabled);
        // A hidden field keeps its widget, so its value is still loaded and written back and a
        // save does not lose it. Its label has to be hidden separately.
        if (f.hidden) {
            w->hide();
            if (label)
                label->hide();
        }
        m_widgets.insert(f.column, w);
        if (label)
            m_labels.insert(f.column, label);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_save = new QPushButton(QStringLiteral("保存"), this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    btn_save->setDefault(true);
    btn_cancel = new QPushButton(QStringLiteral("取消"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_cancel);
    outer->addLayout(buttons);
    connect(btn_save, &QPushButton::clicked, this, &SubjectEditForm::Action_save);
    connect(btn_cancel, &QPushButton::clicked, this, &SubjectEditForm::Action_cancel);
    // Escape leaves the editor as 取消 does, as in the other record windows.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
        &SubjectEditForm::Action_cancel);

    // Enter goes from box to box and saves in the last box the operator can
    // type into (保存 is the default button); check boxes and option groups
    // are passed over (Tab and the mouse reach them).
    new EnterMovesFocus(this);
    // Finds the last box that can be typed into. In the account editor that is bank: the two check
    // boxes after it are skipped, so Enter in bank presses 保存.
    QWidget *last = nullptr;
    for (const SubjectField &f : desc.fields) {
        QWidget *w = m_widgets.value(f.column);
        if (f.kind == SubjectFieldKind::Check || f.kind == SubjectFieldKind::Radio)
            EnterMovesFocus::skip(w);
        else if (!f.hidden && !f.disabled)
            last = w;
    }
    if (last)
        EnterMovesFocus::clickOnEnter(last, btn_save);
}

// The sizes are needed twice: for the limits set here and for the length test in Action_save. Both
// callers may come first, and the flag lets the work run once.
void SubjectEditForm::limitTexts()
{
    if (m_limited)
        return;
    m_sizes = db::text_column_sizes(DM->adoc_main, m_desc.table);
    // Set after the sizes have been read, so if that read throws, the next opening or save tries
    // again.
    m_limited = true;
    for (const SubjectField &f : m_desc.fields) {
        // Only these two kinds store what is typed. Subject and outlet boxes are saved as ids, and
        // a Choice box cannot be typed into.
        if (f.kind != SubjectFieldKind::Text && f.kind != SubjectFieldKind::FreeCombo)
            continue;
        auto *combo = qobject_cast<QComboBox *>(m_widgets.value(f.column));
        // A FreeCombo is limited through the line edit inside it, while a Text field is a line
        // edit itself.
        textlimit::limit(combo ? combo->lineEdit() : static_cast<QLineEdit *>(m_widgets.value(f.column)),
                         m_sizes.value(f.column.toLower()), f.label);
    }
}

// Has to run before the values are set: setWidgetValue looks for the name among the items, and the
// lists are filled again at each opening.
void SubjectEditForm::Action_show()
{
    limitTexts();
    for (const SubjectField &f : m_desc.fields) {
        auto *box = qobject_cast<QComboBox *>(m_widgets.value(f.column));
        if (f.kind == SubjectFieldKind::Subject)
            fill_combo(box, kSubjectList);
        else if (f.kind == SubjectFieldKind::Outlet)
            fill_combo(box, kOutletList);
    }
}

// Loads in a fixed order: lists, version, row, then names for the stored ids. An id that finds no
// row, such as "0" for a new record, leaves the boxes blank, because this editor has no default
// values.
void SubjectEditForm::openRecord(const QString &id)
{
    m_id = id.isEmpty() ? QStringLiteral("0") : id;
    run_action(this, [this] {
        Action_show();
        // The version before the record (see RecordDialog::openRecord).
        m_version = db::read_version(DM->adoc_main, m_desc.table, m_id);
        db::Dataset &q = DM->adoq_pub;
        q.close();
        q.open(QStringLiteral("select * from ") + m_desc.table + QStringLiteral(" where autoid=?"), {m_id.toLongLong()});
        const bool found = !q.isEmpty();
        // The row is copied out first so that the shared dataset can be closed before the name
        // queries below.
        QHash<QString, QString> row;
        for (const SubjectField &f : m_desc.fields)
            row.insert(f.column, found ? md::text(q.field(f.column)) : QString());
        q.close();
        for (const SubjectField &f : m_desc.fields) {
            QString v = row.value(f.column);
            if (f.kind == SubjectFieldKind::Subject) {
                // The table stores the subject's id, but the box works with names. An id that
                // matches no subject gives empty text and so a blank box.
                v = query_value(QStringLiteral("select allname as zhi from czl_km where autoid=?"),
                                {md::idOrZero(v).toLongLong()});
            } else if (f.kind == SubjectFieldKind::Outlet) {
                v = query_value(QStringLiteral("select caption as zhi from csys_wd where autoid=?"),
                                {md::idOrZero(v).toLongLong()});
            }
            setWidgetValue(f, v);
        }
    });
}

// Returns text for all kinds. For Subject and Outlet it is the name on screen, and Action_save
// turns it into an id.
QString SubjectEditForm::widgetValue(const SubjectField &f) const
{
    QWidget *w = m_widgets.value(f.column);
    switch (f.kind) {
    case SubjectFieldKind::Text:
    case SubjectFieldKind::Number:
        return static_cast<QLineEdit *>(w)->text();
    case SubjectFieldKind::Check:
        return static_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case SubjectFieldKind::Radio:
        // Asking the first button is enough: the two exclude each other, and with neither chosen
        // the value is "0".
        return w->findChild<QRadioButton *>(QStringLiteral("rb_") + f.column + QStringLiteral("_1"))->isChecked()
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    default:
        return static_cast<QComboBox *>(w)->currentText();
    }
}

void SubjectEditForm::setWidgetValue(const SubjectField &f, const QString &value)
{
    QWidget *w = m_widgets.value(f.column);
    switch (f.kind) {
    case SubjectFieldKind::Text:
    case SubjectFieldKind::Number:
        textlimit::setText(static_cast<QLineEdit *>(w), value);
        break;
    case SubjectFieldKind::Check:
        static_cast<QCheckBox *>(w)->setChecked(value == QStringLiteral("1"));
        break;
    case SubjectFieldKind::Radio: {
        const bool on = value == QStringLiteral("1");
        // Qt does not let the checked button of an exclusive pair be unchecked directly, so
        // turning the value off works by checking the other button, which the next line does. Any
        // value but "1", including the empty one of a new record, selects the second option.
        w->findChild<QRadioButton *>(QStringLiteral("rb_") + f.column + QStringLiteral("_1"))->setChecked(on);
        w->findChild<QRadioButton *>(QStringLiteral("rb_") + f.column + QStringLiteral("_0"))->setChecked(!on);
        break;
    }
    case SubjectFieldKind::Choice: {
        auto *b = static_cast<QComboBox *>(w);
        int i = b->findText(value);
        // A Choice box cannot show text that is not among its items. An unlisted stored value is
        // therefore added, since the next save would otherwise overwrite it with empty text. The
        // added item stays in the box while the form lives.
        if (i < 0 && !value.isEmpty()) {
            b->addItem(value);
            i = b->count() - 1;
        }
        b->setCurrentIndex(i);
        break;
    }
    default: {
        auto *b = static_cast<QComboBox *>(w);
        const int i = b->findText(value);
        // An index of -1 clears the selection. The text set afterwards keeps a name visible that
        // the list does not offer, such as a disabled subject.
        b->setCurrentIndex(i);
        textlimit::setText(b, value);
        break;
    }
    }
}

// Collects the values in field order, applies the required checks, then writes. Each return in the
// lambda ends only the lambda; saved and stale carry the result out, and a refused save leaves the
// boxes as typed unless the record was stale.
bool SubjectEditForm::Action_save()
{
    QString stale; // the record to show again after a refused save
    bool saved = false;
    run_action(this, [&] {
        // Makes sure the sizes are there for the length test below, even if no record has been
        // opened yet.
        limitTexts();
        md::Values values;
        QString wid, kmid;
        for (const SubjectField &f : m_desc.fields) {
            QString v = widgetValue(f);
            if (f.kind == SubjectFieldKind::Subject) {
                // The full name is turned back into an id. A name that matches nothing, or an
                // empty box, is stored as 0 and not as null.
                v = md::idOrZero(query_value(QStringLiteral("select autoid as zhi from czl_km where allname=?"), {v}));
                // Only the column named kmid takes part in the required check; the kmid_...
                // columns of the costing editor may stay 0.
                if (f.column == QStringLiteral("kmid"))
                    kmid = v;
                values.append({f.column, v.toLongLong()});
            } else if (f.kind == SubjectFieldKind::Outlet) {
                v = md::idOrZero(query_value(QStringLiteral("select autoid as zhi from csys_wd where caption=?"), {v}));
                wid = v;
                values.append({f.column, v.toLongLong()});
            } else if (f.kind == SubjectFieldKind::Check || f.kind == SubjectFieldKind::Radio) {
                values.append({f.column, v.toInt()});
            } else if (f.kind == SubjectFieldKind::Number) {
                values.append({f.column, v.trimmed().isEmpty() ? 0.0 : v.toDouble()});
            } else {
                // Text longer than its column (loaded so, or come from a list) is refused, never cut.
                if (!textlimit::fits(this, f.label, v, m_sizes.value(f.column.toLower()))) {
                    // The focus goes to the box at fault, and nothing has been written at this
                    // point.
                    m_widgets.value(f.column)->setFocus();
                    return;
                }
                values.append({f.column, v});
            }
        }
        if (m_desc.requireOutletAndSubject) {
            // Compares with "0", the value of an unresolved name. If the form had no such field,
            // the variable would stay empty and pass, so requireOutletAndSubject makes sense only
            // with both fields in the table.
            if (wid == QStringLiteral("0")) {
                msg::information(this, QStringLiteral("提示"), QStringLiteral("请选择分支结构！"));
                return;
            }
            if (kmid == QStringLiteral("0")) {
                msg::information(this, QStringLiteral("提示"), QStringLiteral("请选择会计科目！"));
                return;
            }
        }
        // For forms without an outlet box. It applies to changes as well as to new records, and it
        // must not be combined with an Outlet field on wid, or the column would be listed twice.
        if (m_desc.ownOutlet)
            values.append({QStringLiteral("wid"), md::idOrZero(cur_wid).toLongLong()});
        try {
            // The returned id and the updated version stay in the form, so the next save continues
            // from the row just written. If the call throws, m_id is unchanged and still names the
            // record to show again.
            m_id = md::saveRecord(m_desc.table, m_id, values, &m_version);
        } catch (const db::StaleRecord &e) {
            // What is stored is shown again (a deleted record: an empty form).
            msg::information(this, QStringLiteral("提示"), e.text());
            // A deleted record is reopened as "0", which gives an empty form; a changed one is
            // read again with its new version.
            stale = e.deleted() ? QStringLiteral("0") : m_id;
            return;
        } catch (const db::DbError &e) {
            msg::information(this, QStringLiteral("提示"), QStringLiteral("保存失败！\n") + e.text());
            return;
        }
        msg::information(this, QStringLiteral("提示"), QStringLiteral("保存成功！"));
        saved = true;
        // The list may not exist at this moment, so it is looked up by name and reloaded only if
        // found.
        if (auto *list = form_variable<SubjectListForm>(m_desc.listClass))
            list->Action_active();
    });
    // Waits until run_action has returned, since openRecord uses it again.
    if (!stale.isEmpty())
        openRecord(stale);
    // The form stays open after a successful save, unlike RecordDialog, which closes or starts a
    // new record.
    return saved;
}

void SubjectEditForm::Action_cancel()
{
    close();
}

// ---------------------------------------------------------------- members

namespace {

using K = SubjectFieldKind;

// One count statement per table: the guard stops at the first that names the id.
QStringList countsOf(const QString &column, const QStringList &tables)
{
    // For column tid and table jxc_cg_rk_zhu this gives "select count(1) as rows from
    // jxc_cg_rk_zhu where tid=?". The names go into the text directly, so they must come from
    // constants as they do below; only the id is a parameter.
    QStringList out;
    for (const QString &t : tables)
        out << QStringLiteral("select count(1) as rows from %1 where %2=?").arg(t, column);
    return out;
}

// Tables that name an account in the column zhid. A new document table with that column has to be
// added here, or its rows will not keep an account from being deleted.
const QStringList kAccountTables = {
    QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("jxc_cg_yd_zhu"),
    QStringLiteral("jxc_cg_th_zhu"), QStringLiteral("jxc_xs_bj_zhu"), QStringLiteral("jxc_xs_yd_zhu"),
    QStringLiteral("jxc_xs_th_zhu"), QStringLiteral("jxc_kc_db_zhu"), QStringLiteral("jxc_kc_pd_zhu"),
    QStringLiteral("jxc_cg_yy_zhu"), QStringLiteral("jxc_xs_ss_zhu"), QStringLiteral("jxc_cg_yf_zhu"),
    QStringLiteral("jxc_xs_ys_zhu"), QStringLiteral("a_qtsr_zhu"), QStringLiteral("a_fykz_zhu")};

} // namespace

// The lambda builds the whole description before the base constructor runs, because that
// constructor already reads the caption, dataset and flags. The other members below use the same
// pattern.
Tfrm_zl_zhanghu::Tfrm_zl_zhanghu(QWidget *owner)
    : SubjectListForm(
          [] {
              SubjectListDesc s;
              s.caption = QStringLiteral("收付款账户");
              s.table = QStringLiteral("zl_zhanghu");
              s.dataset = QStringLiteral("adoq_zl_zhanghu");
              // These joins keep only accounts whose subject and outlet both exist. An account
              // with either id unresolved would drop out of the list, and this is what
              // requireOutletAndSubject in the editor prevents.
              s.sql = QStringLiteral("select Z.*,K.caption kmName,W.name wd from zl_zhanghu Z,czl_km K,csys_wd W "
                                     "where Z.kmid=K.autoid and Z.wid=W.autoid order by Z.autoid");
              // Pairs a result field with its title. Everything else that Z.* brings in, such as
              // the ids and bit_en, stays hidden.
              s.columns = {{"name", "账户名称"}, {"kind", "类别"},    {"bank", "银行名称"}, {"bankno", "银行账号"},
                           {"kmname", "会计科目"}, {"je", "余额"}, {"wd", "分支机构"}};
              s.editClass = QStringLiteral("Tfrm_zl_zhanghu_edit");
              // Every document and settlement that names an account; the
              // column carries no foreign key (0 stands for none).
              // An opening balance (qc_je) counts as use too.
              s.inUseCounts = countsOf(QStringLiteral("zhid"), kAccountTables)
                              + countsOf(QStringLiteral("zhid_r"), {QStringLiteral("a_bank_zhu")})
                              + countsOf(QStringLiteral("zhid_c"), {QStringLiteral("a_bank_zhu")})
                              + QStringList{QStringLiteral("select count(1) as rows from zl_zhanghu where autoid=? and qc_je<>0")};
              return s;
          }(),
          owner)
{
}

Tfrm_zl_zhanghu_edit::Tfrm_zl_zhanghu_edit(QWidget *owner)
    : SubjectEditForm(
          [] {
              SubjectEditDesc s;
              s.caption = QStringLiteral("收付款账户编辑");
              s.table = QStringLiteral("zl_zhanghu");
              s.listClass = QStringLiteral("Tfrm_zl_zhanghu");
              // Refuses the save while the outlet or the subject is unresolved, the outlet being
              // reported first.
              s.requireOutletAndSubject = true;
              // The order here is the order on screen, the order of the Enter key and the order in
              // which texts are checked for length.
              s.fields = {
                  {K::Text, QStringLiteral("name"), QStringLiteral("账户名称："), QStringLiteral("Edit_name")},
                  {K::Outlet, QStringLiteral("wid"), QStringLiteral("分支机构："), QStringLiteral("combox_wid")},
                  {K::Choice, QStringLiteral("kind"), QStringLiteral("类别："), QStringLiteral("combox_kind"),
                   {QStringLiteral("现金类"), QStringLiteral("银行存款类"), QStringLiteral("其他")}},
                  {K::Subject, QStringLiteral("kmid"), QStringLiteral("会计科目："), QStringLiteral("combox_kmid")},
                  {K::Text, QStringLiteral("bankno"), QStringLiteral("银行账户："), QStringLiteral("Edit_bankno")},
                  {K::Text, QStringLiteral("bank"), QStringLiteral("银行名称："), QStringLiteral("Edit_bank")},
                  {K::Check, QStringLiteral("bit_en"), QStringLiteral("有效"), QStringLiteral("chk_bit_en")},
                  {K::Check, QStringLiteral("bit_mrxk"), QStringLiteral("现款默认"), QStringLiteral("chk_bit_mrxk")},
              };
              return s;
          }(),
          owner)
{
}

Tfrm_zl_tv::Tfrm_zl_tv(QWidget *owner)
    : SubjectListForm(
          [] {
              SubjectListDesc s;
              s.caption = QStringLiteral("税率设置");
              s.table = QStringLiteral("zl_tv");
              s.dataset = QStringLiteral("adoq_zl_tv");
              // The outer join keeps a rate whose subject is not set, which its editor allows; the
              // subject title is then simply blank.
              s.sql = QStringLiteral("select Z.*,K.caption kmName from zl_tv Z  LEFT OUTER JOIN czl_km K ON Z.kmid=K.autoid order by Z.autoid");
              s.columns = {{"t_name", "税率名称"}, {"t_lv", "税率"}, {"kmname", "会计科目"}};
              s.editClass = QStringLiteral("Tfrm_zl_tv_edit");
              // Switches the key hook on instead: Enter on a row opens it, a double click does
              // not.
              s.doubleClickEdits = false;
              // A tax rate counts as used when either of these two tables names it in tid.
              s.inUseCounts = countsOf(QStringLiteral("tid"), {QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("jxc_xs_ck_zhu")});
              return s;
          }(),
          owner)
{
}

Tfrm_zl_tv_edit::Tfrm_zl_tv_edit(QWidget *owner)
    : SubjectEditForm(
          [] {
              SubjectEditDesc s;
              s.caption = QStringLiteral("税率编辑");
              s.table = QStringLiteral("zl_tv");
              s.listClass = QStringLiteral("Tfrm_zl_tv");
              // There is no outlet box here, so the save writes cur_wid into wid.
              s.ownOutlet = true;
              // On a new rate both option groups start on their second option, 销项 and 停用, because
              // an empty value selects it.
              s.fields = {
                  {K::Text, QStringLiteral("t_name"), QStringLiteral("税率名称："), QStringLiteral("Edit_t_name")},
                  {K::Number, QStringLiteral("t_lv"), QStringLiteral("税率："), QStringLiteral("Edit_t_lv")},
                  {K::Subject, QStringLiteral("kmid"), QStringLiteral("会计科目："), QStringLiteral("combox_kmid")},
                  {K::Radio, QStringLiteral("bit_ru"), QStringLiteral("进项或销项"), QStringLiteral("rg_bit_ru"),
                   {QStringLiteral("进项"), QStringLiteral("销项")}},
                  {K::Radio, QStringLiteral("bit_en"), QStringLiteral("是否使用"), QStringLiteral("rg_bit_en"),
                   {QStringLiteral("使用"), QStringLiteral("停用")}},
                  {K::Check, QStringLiteral("bit_moren"), QStringLiteral("默认显示："), QStringLiteral("chk_bit_moren")},
              };
              return s;
          }(),
          owner)
{
}

Tfrm_zl_qt_km::Tfrm_zl_qt_km(QWidget *owner)
    : SubjectListForm(
          [] {
              SubjectListDesc s;
              s.caption = QStringLiteral("辅助业务科目");
              s.table = QStringLiteral("zl_qt_km");
              s.dataset = QStringLiteral("adoq_zl_qt_km");
              // As in the account list, a row is shown only if both its subject and its outlet
              // exist. The outlet name wd is fetched but has no entry in the columns below, so it
              // stays hidden.
              s.sql = QStringLiteral("select Z.*,K.caption kmName,W.name wd from zl_qt_km Z,czl_km K,csys_wd W "
                                     "where Z.kmid=K.autoid and Z.wid=W.autoid order by Z.autoid");
              s.columns = {{"name", "辅助业务名称"}, {"kind", "类型"}, {"kmname", "会计科目"}};
              s.editClass = QStringLiteral("Tfrm_zl_qt_km_edit");
              // Rows can be changed but neither added nor deleted: both buttons are hidden, the
              // actions disabled, and the slots test the flags again. No count statements are
              // needed for that reason.
              s.canAdd = false;
              s.canDelete = false;
              s.doubleClickEdits = false;
              return s;
          }(),
          owner)
{
}

Tfrm_zl_qt_km_edit::Tfrm_zl_qt_km_edit(QWidget *owner)
    : SubjectEditForm(
          [] {
              SubjectEditDesc s;
              s.caption = QStringLiteral("辅助业务科目编辑");
              s.table = QStringLiteral("zl_qt_km");
              s.listClass = QStringLiteral("Tfrm_zl_qt_km");
              // The list joins on wid, so the row needs a real outlet although the form does not
              // show one.
              s.ownOutlet = true;
              s.fields = {
                  {K::Text, QStringLiteral("name"), QStringLiteral("辅助业务："), QStringLiteral("Edit_name")},
                  {K::Text, QStringLiteral("kind"), QStringLiteral("类别："), QStringLiteral("Edit_kind"), {}, false, true},
                  {K::Subject, QStringLiteral("kmid"), QStringLiteral("会计科目："), QStringLiteral("combox_kmid")},
                  {K::Radio, QStringLiteral("bit_en"), QStringLiteral("是否使用"), QStringLiteral("rg_bit_en"),
                   {QStringLiteral("使用"), QStringLiteral("停用")}},
              };
              return s;
          }(),
          owner)
{
}

Tfrm_zl_h_km::Tfrm_zl_h_km(QWidget *owner)
    : SubjectListForm(
          [] {
              SubjectListDesc s;
              s.caption = QStringLiteral("存货核算");
              s.table = QStringLiteral("zl_h_km");
              s.dataset = QStringLiteral("adoq_zl_h_km");
              // The rows come from a view that supplies the subject names, while saving and
              // deleting go to the table zl_h_km. The view has to deliver autoid, since the list
              // takes the id of the row to open or delete from it.
              s.sql = QStringLiteral("select * from v_zl_h_km order by autoid");
              s.columns = {{"name", "核算名称"},         {"r_km", "销售成本核算科目"}, {"s_km", "销售/其他出业务科目"},
                           {"c_km", "存货/其他入核算科目"}, {"t_km", "调整科目"},         {"z_km", "赠品成本科目"}};
              s.editClass = QStringLiteral("Tfrm_zl_h_km_edit");
              // A costing method is in use as soon as a row of zl_hp names it in h_kmid.
              s.inUseCounts = countsOf(QStringLiteral("h_kmid"), {QStringLiteral("zl_hp")});
              // Leaves out grid_draw_cell, which the other three lists do not switch off here.
              s.drawCellColours = false;
              return s;
          }(),
          owner)
{
}

Tfrm_zl_h_km_edit::Tfrm_zl_h_km_edit(QWidget *owner)
    : SubjectEditForm(
          [] {
              SubjectEditDesc s;
              s.caption = QStringLiteral("存货核算编辑");
              s.table = QStringLiteral("zl_h_km");
              s.listClass = QStringLiteral("Tfrm_zl_h_km");
              // The name is a free combo without items, so it is typed and limited like a text
              // box. None of the subjects is required: one left empty is stored as 0.
              s.fields = {
                  {K::FreeCombo, QStringLiteral("name"), QStringLiteral("方法名称："), QStringLiteral("combox_name")},
                  {K::Subject, QStringLiteral("kmid_ru"), QStringLiteral("销售成本核算科目："), QStringLiteral("combox_kmid_ru")},
                  {K::Subject, QStringLiteral("kmid_chu"), QStringLiteral("销售/其他出业务科目："), QStringLiteral("combox_kmid_chu")},
                  {K::Subject, QStringLiteral("kmid_cun"), QStringLiteral("存货/其他入核算科目："), QStringLiteral("combox_kmid_cun")},
                  {K::Subject, QStringLiteral("kmid_tiao"), QStringLiteral("调整科目："), QStringLiteral("combox_kmid_tiao")},
                  {K::Subject, QStringLiteral("kmid_zeng"), QStringLiteral("赠品成本科目："), QStringLiteral("combox_kmid_zeng")},
                  {K::Subject, QStringLiteral("kmid_zk"), QStringLiteral("折扣成本科目："), QStringLiteral("combox_kmid_zk"), {}, true},
              };
              return s;
          }(),
          owner)
{
}
