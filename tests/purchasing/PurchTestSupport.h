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
#include "documents/goods/LineArithmetic.h"
#include "support/GridTyping.h"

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

// What an operator types into a goods line. An empty unit keeps the one
// the window proposes.
struct LineInput
{
    QString code;
    double qty = 0, price = 0; // in the line's (traded) unit
    double discount = 100;
    QString unit;
};

// A figure as the operator types it.
inline QString figure(double v)
{
    return QString::number(v, 'g', 15);
}

// The goods code typed into column 0 of `row` and Enter: one match fills
// the line; several open the goods hint, where the down arrow goes to the
// code and Enter takes it. False when the line did not get the goods.
template <class Editor> bool type_goods(Editor *e, int row, const QString &code)
{
    if (!gridtyping::type_cell(e->DBGridEh1, row, 0, code))
        return false;
    if (e->Panel_tishi && e->Panel_tishi->isVisible()) {
        DataGrid *hint = e->DBGridEh_tishi;
        (void)QTest::qWaitFor([hint] { return hint->hasFocus(); }, 5000);
        db::Dataset *rows = hint->dataset();
        for (int i = 0; rows && i < rows->rowCount(); ++i) {
            const int at = hint->currentIndex().row();
            if (at >= 0 && rows->value(at, QStringLiteral("h_code")).toString() == code)
                break;
            QTest::keyClick(hint, Qt::Key_Down);
        }
        QTest::keyClick(hint, Qt::Key_Return);
    }
    return e->lines()->value(row, QStringLiteral("h_code")).toString() == code
        && !e->lines()->value(row, QStringLiteral("h_name")).toString().isEmpty();
}

// Whether the goods' unit has no ratio: its base quantity and price are
// then typed as well.
inline bool unit_without_ratio(const QString &code, const QString &unit)
{
    return DM->adoc_main
               .scalar(QStringLiteral("select HJ.kind from zl_hp_hj HJ join zl_hp H on H.autoid=HJ.hid join zl_h_jldw J "
                                      "on J.autoid=HJ.hjid where H.h_code=? and J.name=?"),
                   { code, unit })
               .toString()
        == QStringLiteral("无比例关系");
}

// A new line typed as an operator types it: 增加行, the goods code and
// Enter, the unit when one is given, a click on the quantity, the quantity
// and Enter (the window converts it and moves to the price), the price and
// Enter, the discount where the line does not show it already, and for a
// unit without ratio the base quantity and price as well (ratio 1).
inline bool type_line(GoodsDocEditor *e, const LineInput &in)
{
    using namespace gridtyping;
    DataGrid *g = e->DBGridEh1;
    activate(g);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    const int row = e->lines()->currentRow();
    if (row < 0 || !type_goods(e, row, in.code))
        return false;
    auto col = [g](const char *field) { return column_of(g, QString::fromLatin1(field)); };
    if (!in.unit.isEmpty() && !type_cell(g, row, col("jy_h_jldw"), in.unit))
        return false;
    if (!type_cell(g, row, col("jy_h_sl"), figure(in.qty)) || !type_cell(g, row, col("jy_h_dj"), figure(in.price)))
        return false;
    if (unit_without_ratio(in.code, e->lines()->value(row, QStringLiteral("jy_h_jldw")).toString())) {
        if (!type_cell(g, row, col("h_sl"), figure(in.qty)) || !type_cell(g, row, col("h_dj"), figure(in.price)))
            return false;
    }
    auto shown = [e, row](const char *field) {
        return line_math::number(e->lines()->value(row, QString::fromLatin1(field)).toString());
    };
    if (shown("zk_bl") != in.discount && !type_cell(g, row, col("zk_bl"), figure(in.discount)))
        return false;
    // Each figure was taken as typed (a refused one leaves a message instead).
    return shown("jy_h_sl") == in.qty && shown("jy_h_dj") == in.price && shown("zk_bl") == in.discount;
}

// A cell of a line typed over as the operator corrects a line: the cell
// clicked, the text and Enter (which recalculates the line after a figure).
inline bool type_in_line(GoodsDocEditor *e, int row, const char *field, const QString &text)
{
    DataGrid *g = e->DBGridEh1;
    return gridtyping::type_cell(g, row, gridtyping::column_of(g, QString::fromLatin1(field)), text);
}

// Appends a line with the goods and the traded quantity and price given;
// the base quantity and price are the window's own conversion.
inline void add_line(
    GoodsDocEditor *e, const QString &code, double tradedQty, double tradedPrice, double discount = 100)
{
    if (!type_line(e, { code, tradedQty, tradedPrice, discount, QString() }))
        QTest::qFail(qPrintable(QStringLiteral("the line of %1 could not be typed").arg(code)), __FILE__, __LINE__);
}

} // namespace purchtest
