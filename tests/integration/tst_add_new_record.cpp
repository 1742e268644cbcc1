// 增加 never writes into the record shown before it. Every window of the
// main menu with a shown 增加 (from the menu table and the form registry)
// is walked as a clerk walks it: an existing record is shown (clicked in
// the list, opened by 修改 where the list has it, a document saved and left
// on the screen), 增加 pressed by its Alt key, the new record filled and
// saved. Then, by the test's own SQL, every row of the window's tables that
// was there before is unchanged (the record shown before among them: its
// header and its lines) and one new row holds what was typed into its text
// boxes. The role window's case ticks a right and the menu item 系统日志
// for the new role. A window with 增加 that no family here walks fails
// until it is listed in kNotWalked with the reason.
// - The code trees' 增加同级 carries no Alt key: it is clicked.
// - A document's fill (the document tests' own, documents/DocTestSupport.h)
//   starts with the editor's 增加 itself; Alt+A has cleared the document
//   shown before that (its number box is empty), on which that 增加 acts.
// - A list whose table holds no row makes its first through its own 增加.
#include "documents/DocTestSupport.h"
#include "support/MenuWindows.h"

#include "core/sysadmin/CodeTree.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"
#include "masterdata/SubjectForms.h"
#include "masterdata/lists/InlineGridList.h"
#include "platform/CellInput.h"
#include "settlement/family/PrepaymentList.h"
#include "warehouse/OpeningStock.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>

using namespace familytest;

namespace {

// Windows with a shown 增加 that are not walked, by class, and the reason
// (none at present).
const QList<QPair<QString, QString>> kNotWalked = {
};

QString notWalked(const QString &cls)
{
    for (const auto &[c, why] : kNotWalked)
        if (c == cls)
            return why;
    return QString();
}

// The rows of a table by autoid, each as the text of all its columns.
QMap<QString, QString> rows_of(const QString &table)
{
    QMap<QString, QString> out;
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select * from %1").arg(table));
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.record().fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
        out.insert(q.record().value(QStringLiteral("autoid")).toString(), values.join(QLatin1Char('|')));
    }
    return out;
}

struct Snapshot
{
    QMap<QString, QMap<QString, QString>> tables;
    static Snapshot of(const QStringList &names)
    {
        Snapshot s;
        for (const QString &t : names)
            s.tables.insert(t, rows_of(t));
        return s;
    }
};

// The rows of `before` that are not as they were in `after`, as texts.
QStringList changed_rows(const Snapshot &before, const Snapshot &after)
{
    QStringList changed;
    for (auto t = before.tables.cbegin(); t != before.tables.cend(); ++t) {
        const QMap<QString, QString> &now = after.tables.value(t.key());
        for (auto r = t.value().cbegin(); r != t.value().cend(); ++r)
            if (now.value(r.key()) != r.value())
                changed << t.key() + QStringLiteral(" #") + r.key() + QStringLiteral(": ") + r.value()
                        + QStringLiteral("  →  ") + now.value(r.key(), QStringLiteral("(gone)"));
    }
    return changed;
}

QStringList added_rows(const Snapshot &before, const Snapshot &after, const QString &table)
{
    QStringList out;
    const QMap<QString, QString> &was = before.tables.value(table);
    const QMap<QString, QString> &now = after.tables.value(table);
    for (auto r = now.cbegin(); r != now.cend(); ++r)
        if (!was.contains(r.key()))
            out << r.value();
    return out;
}

QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// The window's shown and enabled command button whose caption starts with
// one of `captions` (增加行 is a line's command, not a record's).
QAbstractButton *command(QWidget *w, const QStringList &captions)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || qobject_cast<QCheckBox *>(b))
            continue;
        const QString t = plain(b->text());
        if (t.startsWith(QStringLiteral("增加行")))
            continue;
        for (const QString &c : captions)
            if (t.startsWith(c))
                return b;
    }
    return nullptr;
}

bool in_item_view(QWidget *w, QWidget *top)
{
    for (QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return true;
    return false;
}

void type_text(QWidget *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    for (const QChar ch : text)
        gridtyping::send_char(QApplication::focusWidget(), ch);
}

// Fills a record's form as a clerk does: every empty text box takes a text
// of its own (a number box a number), every empty drop-down its first item.
// The texts typed into text boxes are returned.
QStringList fill_form(QWidget *form, const QString &mark)
{
    QStringList typed;
    int n = 0;
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || !e->text().isEmpty() || in_item_view(e, form))
            continue;
        if (qobject_cast<QComboBox *>(e->parentWidget()) || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            continue;
        if (const auto rule = cell_input::rule_of(e); rule && rule->kind == CellInput::Kind::Number) {
            type_text(e, QStringLiteral("1"));
            continue;
        }
        const QString text = mark + QString::number(++n);
        type_text(e, text);
        if (e->text() == text) // a box that takes digits only kept some of them
            typed << text;
    }
    for (QComboBox *c : form->findChildren<QComboBox *>()) {
        if (!c->isVisible() || !c->isEnabled() || !c->currentText().trimmed().isEmpty() || in_item_view(c, form))
            continue;
        int item = 0;
        while (item < c->count() && c->itemText(item).trimmed().isEmpty())
            ++item;
        if (item >= c->count())
            continue;
        if (c->isEditable())
            type_text(c->lineEdit(), c->itemText(item));
        else {
            c->setFocus(Qt::TabFocusReason); // as Tab arrives; Down then takes the first item
            QTest::keyClick(c, Qt::Key_Down);
        }
    }
    return typed;
}

// The opening-stock entry: goods found by their code (Enter, Enter in the
// hint), a warehouse, the attribute, a quantity and a price typed; the lot
// number is the text typed.
QStringList fill_opening_stock(Tfrm_csh_kucun_mx *m, const QString &mark)
{
    type_text(m->Edit_lr, QStringLiteral("C003"));
    QTest::keyClick(m->Edit_lr, Qt::Key_Return);
    if (!QTest::qWaitFor([m] { return m->Panel_tishi->isVisible(); }, 2000))
        return {};
    QTest::keyClick(m->DBGridEh_tishi, Qt::Key_Return);
    if (!QTest::qWaitFor([m] { return m->Edit_h_codename->text().startsWith(QStringLiteral("C003")); }, 2000))
        return {};
    type_text(m->combox_ckid->lineEdit(), QStringLiteral("二号仓"));
    type_text(m->combox_hkid->lineEdit(), QStringLiteral("无"));
    if (m->combox_jy_hjid->count() > 0)
        type_text(m->combox_jy_hjid->lineEdit(), m->combox_jy_hjid->itemText(0));
    for (QLineEdit *e : { m->Edit_jy_h_sl, m->Edit_jy_h_dj }) {
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        for (const QChar ch : QStringLiteral("3"))
            gridtyping::send_char(e, ch);
        QTest::keyClick(e, Qt::Key_Return); // Enter works the amounts out

    }
    const QString lot = mark + QStringLiteral("1");
    type_text(m->Edit_h_pihao, lot);
    return { lot };
}

// The form's save button: 保存 or 确定 (not the save-and-add-another one).
QAbstractButton *save_button(QWidget *form)
{
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        const QString t = plain(b->text());
        if (!b->isVisible() || !b->isEnabled() || t.contains(QStringLiteral("新增")))
            continue;
        if (t.startsWith(QStringLiteral("保存")) || t.startsWith(QStringLiteral("确定")))
            return b;
    }
    return nullptr;
}

// Runs `fn` on the next modal dialog (not a message box) once it shows,
// while the watch lives.
class DialogWatch
{
public:
    explicit DialogWatch(std::function<void(QDialog *)> fn)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, fn] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || qobject_cast<QMessageBox *>(d))
                return;
            m_timer.stop();
            seen = true;
            fn(d);
        });
        m_timer.start();
    }
    bool seen = false;

private:
    QTimer m_timer;
};

// The list's record editor (a form of the registry) when it shows a new
// record.
QWidget *new_record_editor(QWidget *list)
{
    for (const QString &cls : FormRegistry::instance().classNames()) {
        QWidget *x = form_variable(cls);
        if (!x || x == list || !x->isVisible())
            continue;
        if (auto *r = qobject_cast<RecordDialog *>(x); r && r->recordId() == QLatin1String("0"))
            return x;
        if (auto *e = qobject_cast<SubjectEditForm *>(x); e && (e->recordId() == QLatin1String("0") || e->recordId().isEmpty()))
            return x;
    }
    return nullptr;
}

void alt(QWidget *w, Qt::Key key)
{
    QWidget *f = QApplication::focusWidget();
    QTest::keyClick(f && w->isAncestorOf(f) ? f : w, key, Qt::AltModifier);
}

} // namespace

class TestAddNewRecord : public QObject
{
    Q_OBJECT

    DocCase m_case;
    int m_serial = 0;

    QVariant scalar(const QString &sql, const QVariantList &binds = {}) { return m_case.p->scalar(sql, binds); }

    // The rows before and after, checked: nothing that was there changed, the
    // first table gained one row holding every text typed.
    void check(const Snapshot &before, const QString &table, const QStringList &typed)
    {
        const Snapshot after = Snapshot::of(before.tables.keys());
        const QStringList changed = changed_rows(before, after);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        const QStringList added = added_rows(before, after, table);
        QVERIFY2(added.size() == 1, qPrintable(QStringLiteral("%1 new rows in %2; messages: %3")
                                                  .arg(added.size())
                                                  .arg(table, m_case.log->texts().join(QStringLiteral(" / ")))));
        for (const QString &t : typed)
            QVERIFY2(added.first().contains(QLatin1Char('=') + t + QLatin1Char('|')) || added.first().endsWith(QLatin1Char('=') + t),
                     qPrintable(t + QStringLiteral(" not in ") + added.first()));
    }

    void walkRole(Tfrm_csys_role *w);
    void walkInline(InlineGridList *w);
    void walkList(QWidget *w, const QString &table, DataGrid *grid);
    void walkTree(CodeTreeForm *w);
    void walkDocument(QWidget *w, const QString &cls);

    // Presses 增加 (its Alt key, else a click) and fills and saves what it
    // opens: a modal dialog or a form of the registry. The typed texts.
    QStringList addThroughForm(QWidget *w, bool byKey);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void addWritesTheNewRecordOnly_data();
    void addWritesTheNewRecordOnly();
};

void TestAddNewRecord::initTestCase()
{
    m_case.start(1000);
    menuwindows::register_all_forms();
    // A role as the demonstration has it, with rights of its own.
    if (scalar(QStringLiteral("select count(*) from csys_role where name='查询员'")).toInt() == 0)
        m_case.p->c().execute(QStringLiteral("insert into csys_role(name, bit_en, role_jxc, bit_select, bit_print) "
                                             "values ('查询员', 1, ';9101;910105;9106;910605', 1, 1)"));
    // An operator besides the administrator, in that role.
    m_case.p->c().execute(QStringLiteral("insert into csys_user(usercode, username, password, wid, roleid, bit_en) "
                                         "select 'cx', '查询', '1', 1, autoid, 1 from csys_role where name='查询员'"));
}

void TestAddNewRecord::cleanupTestCase()
{
    m_case.stop();
}

void TestAddNewRecord::cleanup()
{
    close_windows();
    m_case.log->setAnswers(QString());
}

void TestAddNewRecord::addWritesTheNewRecordOnly_data()
{
    menuwindows::add_rows();
}

void TestAddNewRecord::addWritesTheNewRecordOnly()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes,yes,yes,yes,yes,yes"));
    menuwindows::open(item);
    QPointer<QWidget> w = form_variable(cls);
    if (!w)
        QSKIP("the window does not open here (a hidden item)");
    QTRY_VERIFY(w->isVisible());
    QApplication::setActiveWindow(w->window());
    QCoreApplication::processEvents();
    if (!command(w, { QStringLiteral("增加") }))
        QSKIP("no 增加");
    if (const QString why = notWalked(cls); !why.isEmpty())
        QSKIP(qPrintable(why));
    ++m_serial;

    if (auto *r = qobject_cast<Tfrm_csys_role *>(w))
        walkRole(r);
    else if (auto *l = qobject_cast<InlineGridList *>(w))
        walkInline(l);
    else if (auto *t = qobject_cast<CodeTreeForm *>(w))
        walkTree(t);
    else if (auto *u = qobject_cast<Tfrm_csys_user *>(w))
        walkList(u, QStringLiteral("csys_user"), u->DBGrid1);
    else if (auto *m = qobject_cast<MasterListForm *>(w))
        walkList(m, m->desc().table, m->DBGridEh1);
    else if (auto *s = qobject_cast<SubjectListForm *>(w))
        walkList(s, s->desc().table, s->DBGridEh1);
    else if (auto *k = qobject_cast<Tfrm_csh_kucun_zhu *>(w))
        walkList(k, QStringLiteral("jxc_kucun_csh"), k->DBGridEh1);
    else if (auto *pl = qobject_cast<PrepaymentList *>(w))
        walkList(pl, pl->desc().header, pl->DBGridEh1);
    else if (qobject_cast<DocumentEditor *>(w))
        walkDocument(w, cls);
    else
        QFAIL(qPrintable(cls + QStringLiteral(" has 增加 but no family walks it here; list it with the reason")));
}

void TestAddNewRecord::walkRole(Tfrm_csys_role *w)
{
    DataGrid *g = w->DBGrid1;
    db::Dataset &q = DM->adoq_csys_role;
    const int nameCol = gridtyping::column_of(g, QStringLiteral("name"));
    const QString shownId = scalar(QStringLiteral("select autoid from csys_role where name='查询员'")).toString();
    int shownRow = -1;
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == shownId)
            shownRow = r;
    QVERIFY(shownRow >= 0);
    QVERIFY(gridtyping::click_cell(g, shownRow, nameCol));
    QTRY_COMPARE(w->currentRoleId(), shownId);
    const Snapshot before = Snapshot::of({ QStringLiteral("csys_role") });

    alt(w, Qt::Key_A);
    QTRY_COMPARE(g->currentIndex().row(), q.rowCount() - 1);
    const QString name = QStringLiteral("新角色%1").arg(m_serial);
    QVERIFY(gridtyping::type_in_current_cell(g, name));
    auto *view = w->findChild<QCheckBox *>(QStringLiteral("chk_bit_excel"));
    QVERIFY(view);
    QVERIFY(!view->isChecked());
    QTest::mouseClick(view, Qt::LeftButton);
    QVERIFY(view->isChecked());
    // 系统日志 ticked in the menu grid: the cell clicked, Space ticks it.
    const QString logCode = scalar(QStringLiteral("select m_code from csys_menu where name='系统日志' and kind='jxc'")).toString().trimmed();
    QTableView *menus = w->DBGridEh1;
    int logRow = -1;
    for (int r = 0; r < menus->model()->rowCount(); ++r)
        if (menus->model()->index(r, 0).data().toString() == QStringLiteral("系统日志"))
            logRow = r;
    QVERIFY(logRow >= 0);
    QCOMPARE(menus->model()->index(logRow, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    const QModelIndex tick = menus->model()->index(logRow, 1);
    menus->scrollTo(tick);
    QTest::mouseClick(menus->viewport(), Qt::LeftButton, {}, menus->visualRect(tick).center());
    if (tick.data(Qt::CheckStateRole).toInt() != Qt::Checked)
        QTest::keyClick(menus, Qt::Key_Space);
    QTRY_COMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    alt(w, Qt::Key_S);
    QTRY_VERIFY(m_case.log->texts().contains(QStringLiteral("执行成功！")));
    check(before, QStringLiteral("csys_role"), { name });
    const QString list = scalar(QStringLiteral("select role_jxc from csys_role where name=?"), { name }).toString();
    QCOMPARE(list, QLatin1Char(';') + logCode);
    QCOMPARE(scalar(QStringLiteral("select bit_excel from csys_role where name=?"), { name }).toInt(), 1);
}

void TestAddNewRecord::walkInline(InlineGridList *w)
{
    DataGrid *g = w->DBGrid1;
    const QString table = w->desc().table;
    const int nameCol = gridtyping::column_of(g, QStringLiteral("name"));
    QVERIFY(g->model()->rowCount() > 0);
    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    const Snapshot before = Snapshot::of({ table });
    alt(w, Qt::Key_A);
    QTRY_COMPARE(g->currentIndex().row(), g->model()->rowCount() - 1);
    const QString name = QStringLiteral("新%1").arg(m_serial);
    QVERIFY(gridtyping::type_in_current_cell(g, name));
    alt(w, Qt::Key_S);
    QTRY_VERIFY(m_case.log->texts().contains(QStringLiteral("保存成功！")));
    check(before, table, { name });
}

QStringList TestAddNewRecord::addThroughForm(QWidget *w, bool byKey)
{
    const QString mark = QStringLiteral("N%1_").arg(m_serial);
    QStringList typed;
    DialogWatch modal([&](QDialog *d) {
        (void)QTest::qWaitForWindowExposed(d, 2000);
        (void)QTest::qWaitForWindowActive(d, 2000);
        QCoreApplication::processEvents();
        if (auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d)) {
            typed = fill_opening_stock(m, mark);
            QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
            if (d->isVisible())
                d->reject();
            return;
        }
        typed = fill_form(d, mark);
        if (QAbstractButton *b = save_button(d))
            QTest::mouseClick(b, Qt::LeftButton);
        if (d->isVisible())
            d->reject();
    });
    if (byKey)
        alt(w, Qt::Key_A);
    else
        QTest::mouseClick(command(w, { QStringLiteral("增加") }), Qt::LeftButton);
    // A tool button's Alt key clicks it a moment later (as the mouse would);
    // what it opens: a modal dialog (filled and saved meanwhile) or the
    // list's record editor, on a new record.
    QWidget *f = nullptr;
    (void)QTest::qWaitFor([&] {
        if (modal.seen)
            return true;
        f = new_record_editor(w);
        return f != nullptr;
    }, 3000);
    if (modal.seen || !f)
        return typed;
    QApplication::setActiveWindow(f->window());
    typed = fill_form(f, mark);
    if (QAbstractButton *b = save_button(f))
        QTest::mouseClick(b, Qt::LeftButton);
    return typed;
}

void TestAddNewRecord::walkList(QWidget *w, const QString &table, DataGrid *grid)
{
    // A record to show: where the table has none, the window's own 增加
    // makes one, and 查询 (the list's command that reads again) shows it.
    if (grid->model()->rowCount() == 0) {
        addThroughForm(w, true);
        for (const QString &cls : FormRegistry::instance().classNames())
            if (QWidget *x = form_variable(cls); x && x != w && cls.endsWith(QStringLiteral("_edit")))
                x->close();
        QApplication::setActiveWindow(w->window());
        if (QAbstractButton *q = command(w, { QStringLiteral("查询") }))
            QTest::mouseClick(q, Qt::LeftButton);
    }
    QVERIFY2(grid->model()->rowCount() > 0, qPrintable(m_case.log->texts().join(QStringLiteral(" / "))));
    int col = 0;
    while (col < grid->model()->columnCount() && grid->isColumnHidden(col))
        ++col;
    // The last row: the newest record (the first may be the system's own).
    QVERIFY(gridtyping::click_cell(grid, grid->model()->rowCount() - 1, col));
    // Opened by 修改 where the list has it: the editor shows the record.
    if (QAbstractButton *edit = command(w, { QStringLiteral("修改") })) {
        DialogWatch modal([](QDialog *d) { d->reject(); });
        QTest::mouseClick(edit, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QApplication::setActiveWindow(w->window());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frm_main->findChild<QMdiArea *>()->setActiveSubWindow(sub);
    grid->setFocus();
    QTRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
    const Snapshot before = Snapshot::of({ table });
    const QStringList typed = addThroughForm(w, true);
    QTRY_VERIFY(rows_of(table).size() > before.tables.value(table).size() || !m_case.log->texts().isEmpty());
    check(before, table, typed);
}

void TestAddNewRecord::walkTree(CodeTreeForm *w)
{
    const QString table = w->desc().table;
    QTRY_VERIFY(w->TreeView1->topLevelItemCount() > 0);
    QTreeWidgetItem *item = w->TreeView1->topLevelItem(0);
    w->TreeView1->scrollToItem(item);
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, w->TreeView1->visualItemRect(item).center());
    QTRY_VERIFY(!w->nodeText().isEmpty());
    // The node opened by 修改 and left with 取消.
    DialogWatch modal([](QDialog *d) { d->reject(); });
    w->Action_up->trigger();
    QTRY_VERIFY(modal.seen);
    const Snapshot before = Snapshot::of({ table });
    const QStringList typed = addThroughForm(w, false);
    QVERIFY(!typed.isEmpty());
    check(before, table, typed);
}

void TestAddNewRecord::walkDocument(QWidget *w, const QString &cls)
{
    const DocWindow doc = document_window(cls);
    const QString base = cls.mid(5, cls.size() - 9);
    QStringList tables { base + QStringLiteral("_zhu") };
    if (!doc.header)
        tables << base + QStringLiteral("_mx");
    // A document saved and left on the screen.
    const QString shown = save_document(*m_case.p, w, cls, 1);
    QVERIFY2(!shown.isEmpty(), qPrintable(m_case.log->texts().join(QStringLiteral(" / "))));
    const Snapshot before = Snapshot::of(tables);
    auto *number = w->findChild<QLineEdit *>(QStringLiteral("edit_dh"));
    QCOMPARE(number->text(), shown);

    alt(w, Qt::Key_A);
    QTRY_VERIFY(number->text().isEmpty());
    // The family's fill (it starts with 增加 itself, on the blank document).
    fill_document(*m_case.p, w, cls, 2);
    m_case.log->clear();
    alt(w, Qt::Key_S);
    QTRY_VERIFY(!number->text().isEmpty() && number->text() != shown);
    check(before, tables.first(), { QStringLiteral("第2张") });
}

QTEST_MAIN(TestAddNewRecord)
#include "tst_add_new_record.moc"
