#pragma once
// Shared by the purchasing tests: a temporary installation with the program
// started against it, the login context of an administrator with every
// right, a few suppliers and goods, and helpers that drive the editors like
// an operator (keys into the focused widget, modal dialogs answered from a
// timer, rows read back from the database).

#include "../core/CoreTestSupport.h"

#include "core/TDM_JXC_CG.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "purchasing/PurchasingForms.h"
#include "documents/goods/GoodsDocEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>

#if __has_include("masterdata/MasterdataForms.h")
#include "masterdata/MasterdataForms.h"
#define PURCH_TEST_MASTERDATA 1
#endif

namespace purchtest {

using coretest::MessageLog;

inline void set_full_rights(bool on = true)
{
    right_add = right_edit = right_del = right_select = right_excel = right_print = right_sh = right_shf = right_sheji
        = right_colset = on;
}

// The program started on a temporary installation, logged in as the
// administrator, with master data for the documents.
class Program
{
public:
    Program()
    {
        // On the engine the test runs on (testdb::on_test_engine).
        prog = std::make_unique<coretest::InstalledProgram>();
        if (!start_application().offerLogin())
            qFatal("start-up failed");
        coretest::set_admin_context();
        cur_wd = QStringLiteral("总部");
        set_full_rights();
        use_server_date = false;
        default_cg_ckname = QStringLiteral("总仓");
        default_cg_hkname = QStringLiteral("无");
        default_xs_ckname = QStringLiteral("总仓");
        default_xs_hkname = QStringLiteral("无");
        frm_main->show();
        QTest::qWaitForWindowExposed(frm_main);
        QApplication::setActiveWindow(frm_main);
        register_purchasing_forms();
#ifdef PURCH_TEST_MASTERDATA
        register_masterdata_forms();
#endif
        seed();
    }
    ~Program()
    {
        FormRegistry::instance().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prog.reset();
    }

    db::Connection &c()
    {
        return DM->adoc_main;
    }
    QVariant scalar(const QString &sql, const QVariantList &binds = {})
    {
        return c().scalar(sql, binds);
    }

    void seed()
    {
        auto x = [this](const char *sql, const QVariantList &b = {}) { c().execute(QString::fromUtf8(sql), b); };
        x("insert into zl_qy_gys(k_code,k_name) values ('S01','华东五金')");
        x("insert into zl_qy_gys(k_code,k_name) values ('S02','南方化工')");
        x("insert into zl_qy_kehu(k_code,k_name) values ('C01','城东商店')");
        x("insert into zl_ck(name,wid,bit_en,bit_cg,bit_xs) values ('二号仓',1,1,0,0)");
        x("insert into zl_hk(name,bit_en,bit_cg,bit_xs) values ('红色',1,1,1)");
        // goods: code, name, model, base unit, reference price, colour, pinyin, barcode
        x("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_color,h_pym,h_tm) values "
          "('A001','螺丝','M6',1,5,'银','ls','6901')");
        x("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_pym) values ('B002','胶水','500g',5,12,'js')");
        x("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_pym) values ('C003','电线','2.5mm',6,3,'dx')");
        x("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_pym,bit_sell) values "
          "('D004','安装服务','',2,50,'azfw',1)");
        x("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_pym) values ('A010','螺母','M6',1,1,'lm')");
        const int a001 = id("zl_hp", "h_code", "A001"), c003 = id("zl_hp", "h_code", "C003"),
                  d004 = id("zl_hp", "h_code", "D004");
        // A001: 个 base, 箱 of 12 for purchasing; C003: 包 of a floating ratio; D004: 件 without ratio.
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,1,1,'固定比例',0)", { a001 });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,3,12,'固定比例',1)", { a001 });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,6,1,'固定比例',0)", { c003 });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,4,50,'浮动比例',1)", { c003 });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,2,1,'无比例关系',1)", { d004 });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,5,1,'固定比例',0)",
            { id("zl_hp", "h_code", QStringLiteral("B002")) });
        x("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,1,1,'固定比例',0)",
            { id("zl_hp", "h_code", QStringLiteral("A010")) });
    }

    int id(const char *table, const char *column, const QString &value)
    {
        return scalar(
            QStringLiteral("select autoid from %1 where %2=?").arg(QLatin1String(table), QLatin1String(column)),
            { value })
            .toInt();
    }

    std::unique_ptr<coretest::InstalledProgram> prog;
};

template <class T> T *open_editor(const QString &cls)
{
    auto *w = show_form<T>(cls, nullptr);
    if (!w)
        return nullptr;
    QApplication::setActiveWindow(w->window());
    QCoreApplication::processEvents();
    return w;
}

// Keys into whatever has the focus (a cell editor once typing started).
inline void type_text(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            qFatal("no focus widget");
        QTest::keyClick(w, ch.toLatin1() ? ch.toLatin1() : 'x');
    }
}

// Any text (Chinese too) into a widget, one key event per character.
inline void type_unicode(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline void key(Qt::Key k)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        qFatal("no focus widget");
    QTest::keyClick(w, k);
}

// Runs `f` on the next modal dialog once it is shown (from the event loop
// that exec() runs), then lets the caller's command go on.
inline void on_modal(std::function<void(QDialog *)> f)
{
    auto fired = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f, fired] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || *fired)
            return;
        *fired = true;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard(d);
        // Keys go to the focus widget of the active window: on a busy machine
        // the dialog may not be active yet when it first shows.
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d, 5000))
            QTest::qWarn("the dialog did not become the active window");
        try {
            if (!guard)
                return;
            f(d);
            // A failed check returns early: never leave the dialog waiting.
            if (guard && guard->isVisible())
                guard->reject();
        } catch (const db::DbError &e) {
            QTest::qFail(qPrintable(QStringLiteral("database error in a dialog: ") + e.text()), __FILE__, __LINE__);
            d->reject();
        } catch (const std::exception &e) {
            QTest::qFail(e.what(), __FILE__, __LINE__);
            d->reject();
        }
    });
    timer->start();
}

inline QString cell(db::Dataset *ds, int row, const char *field)
{
    return ds->value(row, QString::fromLatin1(field)).toString();
}

// Sets the header of a document to valid values for saving.
inline void fill_header(GoodsDocEditor *e, const QString &supplier = QStringLiteral("S01-华东五金"))
{
    e->combox_kid->setEditText(supplier);
    e->combox_ckid->setEditText(QStringLiteral("总仓"));
}

// Appends a line with the goods and quantities given, through the editor's
// own commands (look-up fill, then typed values and a recalculation).
inline void add_line(
    GoodsDocEditor *e, const QString &code, double tradedQty, double tradedPrice, double discount = 100)
{
    e->Action_rowaddExecute();
    db::Dataset *l = e->lines();
    l->setField(QStringLiteral("h_code"), code);
    e->DBGridEh1->setSelectedColumn(0);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    l->setField(QStringLiteral("jy_h_sl"), tradedQty);
    l->setField(QStringLiteral("jy_h_dj"), tradedPrice);
    // Goods without unit rows keep their base values as typed.
    const double bv = l->field(QStringLiteral("jy_h_bv")).toDouble();
    l->setField(QStringLiteral("h_sl"), tradedQty * (bv == 0 ? 1 : bv));
    l->setField(QStringLiteral("h_dj"), tradedPrice / (bv == 0 ? 1 : bv));
    l->setField(QStringLiteral("zk_bl"), discount);
    e->Action_mouse_clickExecute();
}

} // namespace purchtest
