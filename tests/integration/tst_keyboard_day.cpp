// A clerk's day without the mouse, once for each kind of document, on the
// demonstration account set: the window opened from the main menu by F10
// and the arrow keys, a new document typed (the header's empty look-up
// boxes by Tab, a line by 增加行's key, the goods code and the figures along
// the grid's Enter path), saved by Alt+S, approved by 审核's key (the
// question answered by Y), the query list opened by 查询's key, the
// document found there by its number and opened by the keys of 打印's
// menu (查看单据), unapproved by 反审核's key, and its print previewed by the
// keys of 打印's menu (the preview left by Escape). Every key is the one
// the command's caption shows; the message boxes are real and answered by
// keys. No mouse event reaches any widget from the login on. What was
// stored is read back by SQL of its own. A goods record's attributes are
// given and taken away by keys too (Space ticks 选择, the buttons' keys add
// and remove; with nothing ticked the clerk is told so).
#include "core/FormRegistry.h"
#include "core/MenuTable.h"
#include "core/Tfrm_main.h"
#include "core/DataModules.h"
#include "documents/DocumentEditor.h"
#include "documents/LineDocumentEditor.h"
#include "masterdata/GoodsForms.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"
#include "support/DemoSession.h"
#include "support/GridTyping.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

using windowwalk::has_focus_in;

// The kinds of document: the menu item, the window, the figures typed into
// the line's cells by field, and the warehouse boxes that take another
// warehouse than the one holding the stock (a transfer's receiving one).
struct Kind
{
    const char *item;
    const char *cls;
    QList<QPair<QString, QString>> figures;
    QStringList otherWarehouse;
    bool unapproves = true; // a transfer is never unapproved: its window shows no 反审核
    // What a line starts with, where it is not goods in stock: the SQL of
    // the code typed, and the line's field that shows it once found.
    const char *lineCode = nullptr;
    const char *codeField = "h_code";
    // The partner typed into combox_kid, where the lines depend on it.
    const char *partner = nullptr;
};

// A category that its own code alone finds (no other code, name or caption holds it).
#define ZQ_ONE_CATEGORY(sh)                                                                                            \
    "select min(K.code) from zl_shzhi K where K.bit_en=1 and K.bit_sh=" sh " and 1=(select count(*) from zl_shzhi O " \
    "where O.bit_en=1 and O.bit_sh=" sh " and (O.code like '%'||K.code||'%' or O.name like '%'||K.code||'%' "      \
    "or coalesce(O.caption,'') like '%'||K.code||'%'))"

// A partner with an approved document still open by more than 1, and that document.
#define ZQ_OPEN_PARTNER(view) "select min(caption) from " view " where bit_en=1 and ws_je>1"
#define ZQ_OPEN_DOCUMENT(view) "select min(dh) from " view " where bit_en=1 and ws_je>1 and caption=(" ZQ_OPEN_PARTNER(view) ")"

const QList<Kind> &kinds()
{
    const QList<QPair<QString, QString>> goods = { { QStringLiteral("jy_h_sl"), QStringLiteral("2") },
        { QStringLiteral("jy_h_dj"), QStringLiteral("10") } };
    static const QList<Kind> all = {
        { "m_910301", "Tfrm_jxc_cg_yd_zhu", goods, {} },
        { "m_910302", "Tfrm_jxc_cg_rk_zhu", goods, {} },
        { "m_910303", "Tfrm_jxc_cg_th_zhu", goods, {} },
        { "m_910401", "Tfrm_jxc_xs_bj_zhu", goods, {} },
        { "m_910402", "Tfrm_jxc_xs_yd_zhu", goods, {} },
        { "m_910403", "Tfrm_jxc_xs_ck_zhu", goods, {} },
        { "m_910404", "Tfrm_jxc_xs_th_zhu", goods, {} },
        { "m_910501", "Tfrm_jxc_kc_db_zhu", { { QStringLiteral("jy_h_sl"), QStringLiteral("1") } },
            { QStringLiteral("combox_ckid_m") }, false },
        { "m_910502", "Tfrm_jxc_kc_pd_zhu", { { QStringLiteral("pd_sl"), QStringLiteral("1") } }, {} },
        { "m_910602", "Tfrm_jxc_cg_yy_zhu", { { QStringLiteral("fk_je"), QStringLiteral("1") } }, {}, true,
            ZQ_OPEN_DOCUMENT("vjxc_cg_rkth_zhu"), "yw_dh", ZQ_OPEN_PARTNER("vjxc_cg_rkth_zhu") },
        { "m_910604", "Tfrm_jxc_xs_ss_zhu", { { QStringLiteral("fk_je"), QStringLiteral("1") } }, {}, true,
            ZQ_OPEN_DOCUMENT("vjxc_xs_ckth_zhu"), "yw_dh", ZQ_OPEN_PARTNER("vjxc_xs_ckth_zhu") },
        { "m_910702", "Tfrm_a_qtsr_zhu", { { QStringLiteral("je"), QStringLiteral("25") } }, {}, true, ZQ_ONE_CATEGORY("1"), "kind_code" },
        { "m_910703", "Tfrm_a_fykz_zhu", { { QStringLiteral("je"), QStringLiteral("25") } }, {}, true, ZQ_ONE_CATEGORY("0"), "kind_code" },
    };
    return all;
}

// The key a caption shows ("保存[&S]" → S), or a null character.
QChar keyOf(const QString &caption)
{
    static const QRegularExpression bracket(QStringLiteral("\\[&?([A-Za-z0-9])\\]"));
    const QRegularExpressionMatch m = bracket.match(caption);
    return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

QWidget *focus()
{
    return QApplication::focusWidget();
}

// A key where the focus is. When a closed dialog or menu left no shown
// window active, the main window is active again first (as the window
// manager makes it).
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *active = QApplication::activeWindow();
    if (!focus() && (!active || !active->isVisible())) {
        QWidget *modal = QApplication::activeModalWidget();
        QApplication::setActiveWindow(modal ? modal : static_cast<QWidget *>(frm_main));
        (void)QTest::qWaitFor([] { return focus() != nullptr; }, 2000);
    }
    QWidget *to = focus() ? focus() : QApplication::activeWindow();
    QTest::keyClick(to ? to : static_cast<QWidget *>(frm_main), k, mods);
}

void typeText(const QString &text)
{
    for (const QChar ch : text)
        gridtyping::send_char(focus(), ch);
}

// Counts every mouse press, release and double click anywhere.
class NoMouse : public QObject
{
public:
    int events = 0;
    QStringList where;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++events;
            where << o->objectName();
            break;
        default:
            break;
        }
        return false;
    }
};

// The message boxes as the clerk sees them, each answered by a key once it
// is up: Y where it asks, Enter where it tells; their texts in order.
class KeyBoxes
{
public:
    KeyBoxes()
    {
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            const bool asks = box->button(QMessageBox::Yes) != nullptr;
            QTest::keyClick(box, asks ? Qt::Key_Y : Qt::Key_Return);
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Runs `handle` on the modal dialog that `open` shows (the dialog's own
// loop runs meanwhile); whether one showed.
bool onModal(const std::function<void()> &open, const std::function<void(QDialog *)> &handle)
{
    bool seen = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || qobject_cast<QMessageBox *>(d) || !d->isVisible() || seen)
            return;
        seen = true;
        t.stop();
        // A window manager activates the dialog as it shows; offscreen it may stay inactive.
        if (!QTest::qWaitForWindowActive(d, 1000)) {
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowActive(d, 2000);
        }
        (void)QTest::qWaitFor([d] { return focus() && d->isAncestorOf(focus()); }, 2000);
        handle(d);
        if (d->isVisible())
            d->reject();
    });
    t.start();
    open();
    (void)QTest::qWaitFor([&] { return seen; }, 3000);
    return seen;
}

QVariant scalar(const QString &sql, const QVariantList &binds = {})
{
    return DM->adoc_main.scalar(sql, binds);
}

} // namespace

class TestKeyboardDay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp { QDir::tempPath() + QStringLiteral("/zqday-XXXXXX") };
    NoMouse m_mouse;

    // The clerk's own documents folder, where a save dialog starts.
    QString documents() const { return m_tmp.filePath(QStringLiteral("home/Documents")); }

    // The preview of the active print, found among the top-level windows,
    // held until it has the focus and left by Escape.
    static void previewAndLeave()
    {
        QPointer<QWidget> preview;
        QTRY_VERIFY([&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->inherits("report::ReportPreview"))
                    preview = t;
            return preview != nullptr;
        }());
        QVERIFY(QTest::qWaitForWindowActive(preview));
        QTRY_VERIFY(focus() && preview->isAncestorOf(focus()));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!preview || !preview->isVisible());
    }

    // A command button's Alt key, pressed where the focus is.
    static bool alt(QAbstractButton *b)
    {
        const QChar k = b ? keyOf(b->text()) : QChar();
        if (k.isNull())
            return false;
        key(Qt::Key(k.unicode()), Qt::AltModifier);
        return true;
    }

    // An item of a drop-down button's menu by keys: the button's key opens
    // the menu, the item's key runs it.
    static bool dropDown(QToolButton *b, const QString &itemName)
    {
        QMenu *menu = b ? b->menu() : nullptr;
        if (!menu || !alt(b)) {
            qWarning("no key: %s", b ? qPrintable(b->text()) : "no button");
            return false;
        }
        // The button's menu (the list's grid pops the same items up as a menu of its own).
        auto holdsItem = [&itemName](QWidget *p) {
            auto *m = qobject_cast<QMenu *>(p);
            if (!m)
                return false;
            const QList<QAction *> items = m->actions();
            return std::any_of(items.begin(), items.end(), [&itemName](QAction *a) { return a->objectName() == itemName; });
        };
        if (!QTest::qWaitFor([&] { return holdsItem(QApplication::activePopupWidget()); }, 3000)) {
            qWarning("%s opens no menu (focus in %s, popup %s)", qPrintable(b->text()),
                focus() ? qPrintable(focus()->objectName() + QLatin1Char('/') + QString::fromLatin1(focus()->metaObject()->className())) : "nothing",
                QApplication::activePopupWidget() ? qPrintable(QApplication::activePopupWidget()->objectName()) : "none");
            return false;
        }
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *a : menu->actions())
            if (a->objectName() == itemName) {
                const QChar k = keyOf(a->text());
                if (k.isNull())
                    return false;
                QWidget *window = b->window();
                QTest::keyClick(menu, Qt::Key(k.unicode()));
                // A closed pop-up leaves no window active offscreen (a window manager keeps it).
                if (!QApplication::activeWindow() && window->isVisible()) {
                    QApplication::setActiveWindow(window);
                    (void)QTest::qWaitForWindowActive(window, 2000);
                }
                return true;
            }
        return false;
    }

    // The window of a menu item opened as the clerk opens it: F10 drops the
    // first menu down, Right goes to the item's menu, Down to the item, Enter.
    static bool openByMenu(const QString &item)
    {
        QAction *target = frm_main->menuAction(item);
        const MenuItem *m = find_menu_item(item);
        if (!target || !m)
            return false;
        // The item's menu, and its sub-menu's entry where it sits in one.
        QMenu *group = nullptr;
        QAction *entry = nullptr;
        for (QAction *a : frm_main->menuBar()->actions()) {
            if (!a->menu())
                continue;
            if (a->menu()->actions().contains(target))
                group = a->menu();
            for (QAction *s : a->menu()->actions())
                if (s->menu() && s->menu()->actions().contains(target)) {
                    group = a->menu();
                    entry = s;
                }
        }
        if (!group)
            return false;
        while (QWidget *p = QApplication::activePopupWidget())
            p->close();
        QApplication::setActiveWindow(frm_main);
        if (!QTest::qWaitForWindowActive(frm_main))
            qWarning("the main window is not active");
        key(Qt::Key_F10);
        for (int i = 0; i < 20 && QApplication::activePopupWidget() != group; ++i) {
            if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 2000)) {
                qWarning("F10 opened no menu (focus in %s)", focus() ? focus()->metaObject()->className() : "nothing");
                return false;
            }
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        }
        if (!QTest::qWaitFor([group] { return QApplication::activePopupWidget() == group; }, 2000))
            return false;
        if (entry) {
            // Down to the sub-menu's entry, Right opens it.
            for (int i = 0; i < 40 && group->activeAction() != entry; ++i)
                QTest::keyClick(group, Qt::Key_Down);
            if (group->activeAction() != entry)
                return false;
            QTest::keyClick(group, Qt::Key_Right);
            QMenu *inner = entry->menu();
            if (!QTest::qWaitFor([inner] { return QApplication::activePopupWidget() == inner; }, 2000))
                return false;
            group = inner;
        }
        for (int i = 0; i < 40 && group->activeAction() != target; ++i)
            QTest::keyClick(group, Qt::Key_Down);
        if (group->activeAction() != target)
            return false;
        QTest::keyClick(group, Qt::Key_Return);
        return true;
    }

    // The rest of the day of one document, whatever its shape: saved by
    // Alt+S, approved, found again through the query list and opened,
    // unapproved where its window offers it, its print previewed.
    void storedFoundAndUndone(DocumentEditor *e, const QString &table, bool unapproves, KeyBoxes &boxes, const QStringList &header)
    {
        // Saved, approved.
        QVERIFY(alt(e->tb_save));
        QTRY_VERIFY2(!e->edit_dh->text().isEmpty(),
            qPrintable(boxes.texts.join(QLatin1Char('|')) + QStringLiteral(" header: ") + header.join(QLatin1Char(' '))));
        const QString dh = e->edit_dh->text();
        QTRY_COMPARE(scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(table), { dh }).toInt(), 1);
        QVERIFY(alt(e->tb_bit_en));
        QTRY_VERIFY2(scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(table), { dh }).toInt() == 1,
            qPrintable(boxes.texts.join(QLatin1Char('|')) + QStringLiteral(" focus: ") + (focus() ? focus()->objectName() : QString())));

        // Found again through the query list and opened.
        const bool listed = onModal([&] { QVERIFY(alt(e->tb_select)); }, [&](QDialog *d) {
            // Its number typed into the number box, 查询 by its key.
            QLineEdit *number = nullptr;
            for (QLineEdit *l : d->findChildren<QLineEdit *>())
                if (l->objectName().contains(QLatin1String("dh")) && l->isVisible() && !l->isReadOnly())
                    number = l;
            auto *list = d->findChild<DataGrid *>();
            QVERIFY(number && list);
            for (int i = 0; i < 30 && !has_focus_in(number) && !has_focus_in(list); ++i)
                key(Qt::Key_Tab);
            auto current = [list] {
                db::Dataset *rows = list->dataset();
                return rows && rows->rowCount() > 0 ? rows->value(rows->currentRow(), QStringLiteral("dh")).toString()
                                                    : QString();
            };
            if (has_focus_in(number)) {
                typeText(dh);
                QVERIFY(alt(d->findChild<QToolButton *>(QStringLiteral("tb_select"))));
                QTRY_VERIFY(list->dataset() && list->dataset()->rowCount() >= 1);
            }
            // Else the row of the number, by the arrows in the list.
            if (current() != dh) {
                for (int i = 0; i < 30 && !has_focus_in(list); ++i)
                    key(Qt::Key_Tab);
                QVERIFY(has_focus_in(list));
                QTRY_VERIFY(list->dataset() && list->dataset()->rowCount() >= 1);
                key(Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i < 200 && current() != dh; ++i)
                    key(Qt::Key_Down);
            }
            QCOMPARE(current(), dh);
            QVERIFY(dropDown(d->findChild<QToolButton *>(QStringLiteral("tb_print")), QStringLiteral("N3")));
            QTRY_VERIFY(!d->isVisible());
        });
        QVERIFY(listed);
        QTRY_COMPARE(e->edit_dh->text(), dh);

        // Unapproved.
        if (unapproves)
            QVERIFY(alt(e->tb_bit_shf));
        else
            QVERIFY(!e->isCommandVisible(e->tb_bit_shf) || !e->tb_bit_shf->isEnabled());
        QTRY_VERIFY2(scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(table), { dh }).toInt() == (unapproves ? 0 : 1),
            qPrintable(boxes.texts.join(QLatin1Char('|'))));

        // The print previewed, and left by Escape.
        QVERIFY(dropDown(e->tb_print, QStringLiteral("N_prive")));
        previewAndLeave();

    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(documents()));
        qputenv("HOME", m_tmp.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("home/.config")).toLocal8Bit());
        qputenv("ZQ_NO_OPEN", "1");
        menuwindows::register_all_forms();
        demosession::log_messages(m_tmp.filePath(QStringLiteral("messages.log")));
        demosession::install(m_tmp.filePath(QStringLiteral("install")), demosession::demo_options());
        demosession::log_in();
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(true);
        qApp->installEventFilter(&m_mouse);
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_mouse);
        demosession::finish();
        demosession::forget_environment();
        qunsetenv("ZQ_NO_OPEN");
    }

    void cleanup() { demosession::close_windows(); }

    void oneDocumentByKeys_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kinds().size(); ++i)
            QTest::newRow(kinds().at(i).cls) << i;
    }

    void oneDocumentByKeys()
    {
        QFETCH(int, index);
        const Kind &k = kinds().at(index);
        const QString cls = QString::fromLatin1(k.cls);
        const QString table = cls.mid(5); // Tfrm_jxc_cg_rk_zhu → jxc_cg_rk_zhu
        KeyBoxes boxes;
        m_mouse.events = 0;
        m_mouse.where.clear();

        // The window from the menu.
        QVERIFY(openByMenu(QString::fromLatin1(k.item)));
        QPointer<LineDocumentEditor> e;
        QTRY_VERIFY((e = form_variable<LineDocumentEditor>(cls)) && e->isVisible());
        QTRY_VERIFY2(focus() && e->isAncestorOf(focus()), qPrintable(cls));

        // The header: each empty look-up box on the way to the lines takes an item.
        DataGrid *g = e->DBGridEh1;
        QVERIFY(g);
        const QString stockGoods = scalar(QStringLiteral("select H.h_code from jxc_kucun K join zl_hp H on H.autoid=K.hid "
                                                         "where K.h_sl>5 order by K.h_sl desc, H.h_code"))
                                       .toString();
        const QString stockWarehouse = scalar(QStringLiteral("select C.name from jxc_kucun K join zl_hp H on H.autoid=K.hid "
                                                             "join zl_ck C on C.autoid=K.ckid where H.h_code=? "
                                                             "order by K.h_sl desc"),
            { stockGoods })
                                           .toString();
        QVERIFY2(!stockGoods.isEmpty() && !stockWarehouse.isEmpty(), "the demonstration data hold stock");
        QStringList header;
        for (int step = 0; step < 40 && !has_focus_in(g); ++step) {
            QWidget *f = focus();
            auto *c = qobject_cast<QComboBox *>(f ? f->parentWidget() : nullptr);
            if (!c)
                c = qobject_cast<QComboBox *>(f);
            if (c && c->isEditable() && c->currentText().trimmed().isEmpty() && c->count() > 0) {
                QString text = c->objectName().startsWith(QLatin1String("combox_ckid")) && !k.otherWarehouse.contains(c->objectName())
                    ? stockWarehouse
                    : QString();
                if (k.partner && c->objectName() == QLatin1String("combox_kid"))
                    text = scalar(QString::fromLatin1(k.partner)).toString();
                int nth = 1;
                for (int i = 0; i < c->count() && text.isEmpty(); ++i)
                    if (!c->itemText(i).trimmed().isEmpty() && c->itemText(i) != stockWarehouse && --nth == 0)
                        text = c->itemText(i);
                typeText(text);
                header << c->objectName() + QLatin1Char('=') + text;
            } else if (f) {
                header << f->objectName() + QLatin1Char('(') + (c ? c->currentText() : QString()) + QLatin1Char(')');
            }
            key(Qt::Key_Tab);
        }
        QVERIFY2(has_focus_in(g), qPrintable(QStringLiteral("Tab never reached the lines: ") + boxes.texts.join(QLatin1Char('|'))));

        // A line: 增加行 by its key, the code and Enter, the figures along the Enter path.
        auto *addRow = e->findChild<QToolButton *>(QStringLiteral("tb_addrow"));
        QVERIFY(alt(addRow));
        QTRY_COMPARE(e->lines()->rowCount(), 1);
        const int row = e->lines()->currentRow();
        const QString code = k.lineCode ? scalar(QString::fromLatin1(k.lineCode)).toString() : stockGoods;
        QVERIFY2(!code.isEmpty(), k.lineCode);
        QVERIFY(gridtyping::type_in_current_cell(g, code));
        gridtyping::press(g, Qt::Key_Return);
        QTRY_COMPARE(e->lines()->value(row, QString::fromLatin1(k.codeField)).toString(), code);
        QStringList typed, visited;
        for (int step = 0; step < 16 && e->lines()->rowCount() == 1 && typed.size() < k.figures.size(); ++step) {
            const QString field = g->columnFieldName(g->currentIndex().column());
            visited << field;
            for (const auto &[f, figure] : k.figures)
                if (field.compare(f, Qt::CaseInsensitive) == 0 && !typed.contains(f)) {
                    QVERIFY(gridtyping::type_in_current_cell(g, figure));
                    typed << f;
                }
            const int column = g->currentIndex().column();
            gridtyping::press(g, Qt::Key_Return);
            // Where Enter stays in its cell (a filled goods cell of a transfer), Tab goes on.
            if (g->currentIndex().column() == column && e->lines()->rowCount() == 1)
                gridtyping::press(g, Qt::Key_Tab);
        }
        QVERIFY2(typed.size() == k.figures.size(), qPrintable(QStringLiteral("the Enter path went ") + visited.join(QLatin1Char(' '))));

        storedFoundAndUndone(e, table, k.unapproves, boxes, header);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_mouse.events == 0, qPrintable(m_mouse.where.join(QLatin1Char(' '))));
        qInfo("%s %s: %s", k.item, qPrintable(e->edit_dh->text()), qPrintable(boxes.texts.join(QStringLiteral(" | "))));
    }

    // A bank deposit or withdrawal, a document of its header alone: the two
    // accounts (different ones) and the amount typed along the Tab way.
    void bankDocumentByKeys()
    {
        KeyBoxes boxes;
        m_mouse.events = 0;
        m_mouse.where.clear();
        const QString cls = QStringLiteral("Tfrm_a_bank_zhu");
        QVERIFY(openByMenu(QStringLiteral("m_910701")));
        QPointer<DocumentEditor> e;
        QTRY_VERIFY((e = form_variable<DocumentEditor>(cls)) && e->isVisible());
        QTRY_VERIFY(focus() && e->isAncestorOf(focus()));
        auto *amount = e->findChild<QLineEdit *>(QStringLiteral("edit_je"));
        auto *remark = e->findChild<QLineEdit *>(QStringLiteral("Edit_zhaiyao"));
        QVERIFY(amount && remark);
        QStringList header;
        int accounts = 0;
        for (int step = 0; step < 30 && !has_focus_in(remark); ++step) {
            QWidget *f = focus();
            auto *c = qobject_cast<QComboBox *>(f ? f->parentWidget() : nullptr);
            if (!c)
                c = qobject_cast<QComboBox *>(f);
            if (c && c->isEditable() && c->currentText().trimmed().isEmpty()) {
                // The first account out, the second in.
                QString text;
                int nth = c->objectName().startsWith(QLatin1String("combox_zhid")) ? ++accounts : 1;
                for (int i = 0; i < c->count() && text.isEmpty(); ++i)
                    if (!c->itemText(i).trimmed().isEmpty() && --nth == 0)
                        text = c->itemText(i);
                typeText(text);
                header << c->objectName() + QLatin1Char('=') + text;
            } else if (f == amount) {
                typeText(QStringLiteral("50"));
                header << QStringLiteral("edit_je=50");
            }
            key(Qt::Key_Tab);
        }
        QVERIFY2(has_focus_in(remark) && accounts == 2, qPrintable(header.join(QLatin1Char(' '))));
        storedFoundAndUndone(e, cls.mid(5), true, boxes, header);
        if (QTest::currentTestFailed())
            return;
        const QString dh = e->edit_dh->text();
        QCOMPARE(scalar(QStringLiteral("select je from a_bank_zhu where dh=?"), { dh }).toDouble(), 50.0);
        QVERIFY2(m_mouse.events == 0, qPrintable(m_mouse.where.join(QLatin1Char(' '))));
    }

    // 货品资料 from the menu, the first goods opened by Enter in the list,
    // its 辅助属性 page by Ctrl+Tab: an attribute it lacks is reached by Tab
    // and the arrows, ticked by Space and added by the button's key, then
    // ticked on the goods' side and taken away the same way. Each button
    // pressed with nothing ticked says so and stores nothing.
    void goodsAttributesByKeys()
    {
        KeyBoxes boxes;
        m_mouse.events = 0;
        m_mouse.where.clear();
        QVERIFY(openByMenu(QStringLiteral("m_91020704")));
        QPointer<QWidget> list;
        QTRY_VERIFY((list = form_variable(QStringLiteral("Tfrm_zl_hp"))) && list->isVisible());
        QTRY_VERIFY(focus() && list->isAncestorOf(focus()));
        auto *grid = list->findChild<DataGrid *>();
        QVERIFY(grid);
        for (int i = 0; i < 30 && !has_focus_in(grid); ++i)
            key(Qt::Key_Tab);
        QVERIFY(has_focus_in(grid));
        QTRY_VERIFY(grid->dataset() && grid->dataset()->currentRow() >= 0);
        const QVariant hid = grid->dataset()->value(grid->dataset()->currentRow(), QStringLiteral("autoid"));
        key(Qt::Key_Return);
        QPointer<Tfrm_zl_hp_edit> d;
        QTRY_VERIFY((d = frm_main->findChild<Tfrm_zl_hp_edit *>()) && d->isVisible());
        QTRY_VERIFY(focus() && d->isAncestorOf(focus()));
        QCOMPARE(d->Edit_h_autoid->text(), hid.toString());
        auto *page = d->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(page);
        for (int i = 0; i < 3 && page->tabText(page->currentIndex()) != QStringLiteral("辅助属性"); ++i)
            key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(page->tabText(page->currentIndex()), QStringLiteral("辅助属性"));

        const QString owned = QStringLiteral("select count(*) from zl_hp_hk where hid=? and hkid=?");
        const int before = scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), { hid }).toInt();
        const QVariant hkid = scalar(QStringLiteral("select min(autoid) from zl_hk where bit_en=1 and autoid not in "
                                                    "(select hkid from zl_hp_hk where hid=?)"),
            { hid });
        QVERIFY2(!hkid.isNull(), "an attribute the goods lacks");
        // Down to a row of `g` whose record is `id`, the way the clerk goes.
        auto reach = [](QTableWidget *g, const QVariant &id) {
            for (int i = 0; i < 30 && !has_focus_in(g); ++i)
                key(Qt::Key_Tab);
            if (!has_focus_in(g))
                return false;
            for (int i = 0; i < 60; ++i) {
                const int r = g->currentRow();
                if (r >= 0 && g->item(r, 0)->data(Qt::UserRole) == id)
                    return true;
                key(Qt::Key_Down);
            }
            return false;
        };

        // Nothing ticked: told, nothing stored.
        QVERIFY(alt(d->SpeedButton2));
        QTRY_VERIFY(boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("没有选择要增加的辅助属性")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), { hid }).toInt(), before);
        // Ticked by Space, added by the key.
        QVERIFY(reach(d->DBGridEh_hk1, hkid));
        key(Qt::Key_Space);
        QCOMPARE(d->DBGridEh_hk1->item(d->DBGridEh_hk1->currentRow(), 1)->checkState(), Qt::Checked);
        QVERIFY(alt(d->SpeedButton2));
        QTRY_COMPARE(scalar(owned, { hid, hkid }).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), { hid }).toInt(), before + 1);
        const QVariant row = scalar(QStringLiteral("select autoid from zl_hp_hk where hid=? and hkid=?"), { hid, hkid });

        // Taken away the same way on the goods' side.
        QVERIFY(alt(d->SpeedButton1));
        QTRY_VERIFY(boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("没有选择要去掉的辅助属性")));
        QCOMPARE(scalar(owned, { hid, hkid }).toInt(), 1);
        QVERIFY(reach(d->DBGridEh_hp_hk, row));
        key(Qt::Key_Space);
        QVERIFY(alt(d->SpeedButton1));
        QTRY_COMPARE(scalar(owned, { hid, hkid }).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), { hid }).toInt(), before);
        QVERIFY2(m_mouse.events == 0, qPrintable(m_mouse.where.join(QLatin1Char(' '))));
    }

    // A report: opened from the menu, 查询 by its key, its print previewed,
    // then 导出 by its key into a file whose name is typed into the file
    // dialog and confirmed by Enter; the file lands in the documents folder.
    void reportPreviewAndExportByKeys()
    {
        KeyBoxes boxes;
        m_mouse.events = 0;
        m_mouse.where.clear();
        QVERIFY(openByMenu(QStringLiteral("m_920201")));
        QPointer<QWidget> w;
        QTRY_VERIFY((w = form_variable(QStringLiteral("Tfrm_jxc_kucunrep"))) && w->isVisible());
        QTRY_VERIFY(focus() && w->isAncestorOf(focus()));
        auto *grid = w->findChild<DataGrid *>();
        QVERIFY(grid);

        // The demonstration data hold stock, so the report has rows to show.
        const int held = scalar(QStringLiteral("select count(*) from jxc_kucun where h_sl<>0")).toInt();
        QVERIFY(held > 0);
        QVERIFY(alt(w->findChild<QToolButton *>(QStringLiteral("tb_select"))));
        QTRY_VERIFY2(grid->dataset() && grid->dataset()->rowCount() > 0, qPrintable(boxes.texts.join(QLatin1Char('|'))));

        QVERIFY(dropDown(w->findChild<QToolButton *>(QStringLiteral("tb_print")), QStringLiteral("N_prive")));
        previewAndLeave();

        const QString file = QDir(documents()).filePath(QStringLiteral("stock-today.xlsx"));
        QString opening;
        QString folder;
        const bool asked = onModal([&] { QVERIFY(alt(w->findChild<QToolButton *>(QStringLiteral("tb_excel")))); },
            [&](QDialog *d) {
                opening = focus() ? focus()->objectName() : QString();
                if (auto *fd = qobject_cast<QFileDialog *>(d))
                    folder = QDir(fd->directory()).canonicalPath();
                if (opening != QLatin1String("fileNameEdit"))
                    return;
                typeText(QStringLiteral("stock-today"));
                key(Qt::Key_Return);
                QTRY_VERIFY(!d->isVisible());
            });
        QVERIFY(asked);
        QCOMPARE(opening, QStringLiteral("fileNameEdit"));
        QCOMPARE(folder, QDir(documents()).canonicalPath());
        QTRY_VERIFY2(QFile::exists(file), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QTRY_VERIFY(QFileInfo(file).size() > 0);
        QVERIFY2(m_mouse.events == 0, qPrintable(m_mouse.where.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestKeyboardDay)
#include "tst_keyboard_day.moc"
