#pragma once
// Shared by the tests that pin what every document window does, family by
// family: one program on a temporary installation with the purchasing,
// sales, warehouse and settlement windows registered, the windows opened
// through their main-menu items as an operator opens them, and the command
// states of a window read from its tool bar and menus by object name.

#include "../sales/SalesTestSupport.h"
#include "../settlement/SettleTestSupport.h"
#include "../warehouse/WhsTestSupport.h"

#include "settlement/CashEditors.h"
#include "settlement/SettlementForms.h"

#include <QMenu>
#include <QToolBar>

namespace familytest {

using namespace purchtest;

// The document windows by family, with the menu item that opens each.
enum class Family { Goods, Stock, OpeningStock, Settlement, Cash };

struct DocWindow
{
    const char *name; // the data row's name
    const char *menu; // main-menu item
    const char *cls;
    Family family;
    bool header = false; // a header-only editor (no lines)
};

inline const QList<DocWindow> &document_windows()
{
    static const QList<DocWindow> all {
        { "purchase order", "m_910301", "Tfrm_jxc_cg_yd_zhu", Family::Goods },
        { "purchase receipt", "m_910302", "Tfrm_jxc_cg_rk_zhu", Family::Goods },
        { "purchase return", "m_910303", "Tfrm_jxc_cg_th_zhu", Family::Goods },
        { "sales quotation", "m_910401", "Tfrm_jxc_xs_bj_zhu", Family::Goods },
        { "sales order", "m_910402", "Tfrm_jxc_xs_yd_zhu", Family::Goods },
        { "sales shipment", "m_910403", "Tfrm_jxc_xs_ck_zhu", Family::Goods },
        { "sales return", "m_910404", "Tfrm_jxc_xs_th_zhu", Family::Goods },
        { "transfer", "m_910501", "Tfrm_jxc_kc_db_zhu", Family::Stock },
        { "stock-taking", "m_910502", "Tfrm_jxc_kc_pd_zhu", Family::Stock },
        { "opening stock", "m_920101", "Tfrm_csh_kucun_zhu", Family::OpeningStock },
        { "payable settlement", "m_910602", "Tfrm_jxc_cg_yy_zhu", Family::Settlement },
        { "receivable settlement", "m_910604", "Tfrm_jxc_xs_ss_zhu", Family::Settlement },
        { "bank", "m_910701", "Tfrm_a_bank_zhu", Family::Cash, true },
        { "other income", "m_910702", "Tfrm_a_qtsr_zhu", Family::Cash },
        { "expense", "m_910703", "Tfrm_a_fykz_zhu", Family::Cash },
    };
    return all;
}

inline DocWindow document_window(const QString &cls)
{
    for (const DocWindow &w : document_windows())
        if (QLatin1String(w.cls) == cls)
            return w;
    qFatal("no such document window");
}

// The program with every document window registered and a bank account.
class DocProgram : public salestest::SalesProgram
{
public:
    DocProgram()
    {
        register_warehouse_forms();
        register_settlement_forms();
        c().execute(QStringLiteral("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)"));
    }
};

// The program and the message log that all rows of a test case share; the
// main warehouse holds `stock` pieces of A001 when the case starts.
struct DocCase
{
    std::unique_ptr<MessageLog> log;
    std::unique_ptr<DocProgram> p;

    void start(double stock = 0)
    {
        log = std::make_unique<MessageLog>();
        p = std::make_unique<DocProgram>();
        if (stock > 0)
            whstest::opening_stock(*p, QStringLiteral("A001"), QStringLiteral("总仓"), stock, 5);
    }
    void stop()
    {
        p.reset();
        log.reset();
    }
};

// Opens a window by its main-menu item; the open instance of its class.
template <class T = QWidget> T *open_from_menu(const QString &item, const QString &cls)
{
    QAction *a = frm_main->menuAction(item);
    if (!a || !a->isEnabled())
        return nullptr;
    a->trigger();
    auto *w = form_variable<T>(cls);
    if (w) {
        QApplication::setActiveWindow(w->window());
        QCoreApplication::processEvents();
    }
    return w;
}

// Closes every window a row opened, so that the next one starts afresh.
// With ZQ_SCREENSHOT_DIR set, the window as the clerk sees it.
inline void shot(QWidget *w, const QString &name)
{
    if (!qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
        return;
    const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(w->window()->grab().save(dir + QLatin1Char('/') + name));
}

inline void close_windows()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline bool *right_flag(const QString &name)
{
    static const QHash<QString, bool *> flags { { QStringLiteral("right_add"), &right_add },
        { QStringLiteral("right_edit"), &right_edit }, { QStringLiteral("right_del"), &right_del },
        { QStringLiteral("right_select"), &right_select }, { QStringLiteral("right_excel"), &right_excel },
        { QStringLiteral("right_print"), &right_print }, { QStringLiteral("right_sh"), &right_sh },
        { QStringLiteral("right_shf"), &right_shf }, { QStringLiteral("right_sheji"), &right_sheji },
        { QStringLiteral("right_colset"), &right_colset } };
    return flags.value(name);
}

inline QStringList right_names()
{
    return { QStringLiteral("right_add"), QStringLiteral("right_edit"), QStringLiteral("right_del"),
        QStringLiteral("right_select"), QStringLiteral("right_excel"), QStringLiteral("right_print"),
        QStringLiteral("right_sh"), QStringLiteral("right_shf"), QStringLiteral("right_sheji"),
        QStringLiteral("right_colset") };
}

// What the operator sees of a window's commands: the shown tool buttons of
// ToolBar1 and the named items of its menus that are disabled, and the tool
// buttons that are hidden, each list sorted.
struct CommandStates
{
    QStringList disabled, hidden;
};

inline CommandStates command_states(QWidget *w)
{
    CommandStates s;
    if (auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"))) {
        for (QAction *a : bar->actions()) {
            QWidget *b = bar->widgetForAction(a);
            if (!b || b->objectName().isEmpty())
                continue;
            // A hidden button is neither enabled nor disabled for the operator.
            if (!a->isVisible())
                s.hidden << b->objectName();
            else if (!b->isEnabled())
                s.disabled << b->objectName();
        }
    }
    for (QMenu *m : w->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (a->objectName().startsWith(QLatin1Char('N')) && !a->isEnabled())
                s.disabled << a->objectName();
    s.disabled.removeDuplicates();
    s.disabled.sort();
    s.hidden.sort();
    return s;
}

inline QStringList sorted(QStringList l)
{
    l.removeDuplicates();
    l.sort();
    return l;
}

// A grid cell as the mouse finds it.
inline QPoint cell_centre(DataGrid *g, int row, int column)
{
    g->scrollTo(g->model()->index(row, column));
    return g->visualRect(g->model()->index(row, column)).center();
}

using gridtyping::click_cell;

inline void double_click_cell(DataGrid *g, int row, int column)
{
    const QPoint at = cell_centre(g, row, column);
    // A double click is preceded by a press and release, as the mouse sends it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Fills a new document of n lines (the bank: an amount of n hundred) in the
// open editor w of class cls, through its own commands, ready to be saved.
inline void fill_document(DocProgram &p, QWidget *w, const QString &cls, int n)
{
    const QString memo = QStringLiteral("第%1张").arg(n);
    if (auto *e = qobject_cast<GoodsDocEditor *>(w)) {
        e->Action_addExecute();
        fill_header(e, e->desc().sales ? salestest::kCustomer : QStringLiteral("S01-华东五金"));
        if (e->edit_jh_dz)
            e->edit_jh_dz->setText(QStringLiteral("城东路8号"));
        for (int i = 0; i < n; ++i)
            add_line(e, QStringLiteral("A001"), 1 + i, 10);
        e->Edit_zhaiyao->setText(memo);
        return;
    }
    if (auto *e = qobject_cast<StockDocEditor *>(w)) {
        e->Action_addExecute();
        if (e->desc().transfer()) {
            whstest::transfer_header(e);
            for (int i = 0; i < n; ++i)
                whstest::add_transfer_line(e, QStringLiteral("A001"), 1 + i, 5);
        } else {
            e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
            e->combox_ckid->setEditText(QStringLiteral("总仓"));
            for (int i = 0; i < n; ++i)
                whstest::count_line(e, QStringLiteral("A001"), 100, 101 + i, 5); // a surplus: a new batch
        }
        e->Edit_zhaiyao->setText(memo);
        return;
    }
    if (auto *e = qobject_cast<SettlementEditor *>(w)) {
        const bool payable = cls == QLatin1String("Tfrm_jxc_cg_yy_zhu");
        const QString partner = payable ? QStringLiteral("S01-华东五金") : salestest::kCustomer;
        const int kid = payable ? p.id("zl_qy_gys", "k_code", QStringLiteral("S01"))
                                : p.id("zl_qy_kehu", "k_code", QStringLiteral("C01"));
        e->Action_addExecute();
        e->combox_kid->setEditText(partner);
        e->combox_zhid->setEditText(QStringLiteral("现金"));
        e->combox_fsid->setEditText(QStringLiteral("现金"));
        for (int i = 0; i < n; ++i) {
            const QString doc
                = settletest::post_document(p, payable ? QStringLiteral("jxc_cg_rk") : QStringLiteral("jxc_xs_ck"), kid, 1, 10);
            // The document number typed and Enter: the look-up fills the line.
            gridtyping::activate(e->DBGridEh1);
            QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
            whstest::type_in_cell(e, 0, doc);
            key(Qt::Key_Return);
            QCOMPARE(e->lines()->value(i, QStringLiteral("fk_je")).toDouble(), 10.0);
        }
        e->Edit_zhaiyao->setText(memo);
        return;
    }
    if (auto *e = qobject_cast<BankDocEditor *>(w)) {
        e->Action_addExecute();
        e->combox_zhid_c->setEditText(QStringLiteral("现金"));
        e->combox_zhid_r->setEditText(QStringLiteral("工行"));
        e->edit_je->setText(QString::number(100 * n));
        e->Edit_zhaiyao->setText(memo);
        return;
    }
    if (auto *e = qobject_cast<CategoryDocEditor *>(w)) {
        e->Action_addExecute();
        const bool income = cls == QLatin1String("Tfrm_a_qtsr_zhu");
        e->combox_zhid->setEditText(QStringLiteral("工行"));
        e->combox_fsid->setEditText(QStringLiteral("转账"));
        if (e->combox_kid)
            e->combox_kid->setEditText(salestest::kCustomer);
        DataGrid *g = e->DBGridEh1;
        for (int i = 0; i < n; ++i) {
            // The category typed and Enter (the look-up fills it), then the amount.
            gridtyping::activate(g);
            QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
            const int row = e->lines()->currentRow();
            const QString kind = income ? QStringLiteral("其他收入") : QStringLiteral("日常费用");
            QVERIFY(gridtyping::type_cell(g, row, 0, kind));
            QCOMPARE(cell(e->lines(), row, "kind_name"), kind);
            QVERIFY(gridtyping::type_cell(g, row, gridtyping::column_of(g, QStringLiteral("je")), figure(10.0 * (i + 1))));
            QCOMPARE(e->lines()->value(row, QStringLiteral("je")).toDouble(), 10.0 * (i + 1));
        }
        e->Edit_zhaiyao->setText(memo);
        return;
    }
}

// A new document filled as above and saved; its number, or empty.
inline QString save_document(DocProgram &p, QWidget *w, const QString &cls, int n)
{
    fill_document(p, w, cls, n);
    bool saved = false;
    if (!QMetaObject::invokeMethod(w, "Action_saveExecute", Q_RETURN_ARG(bool, saved)) || !saved)
        return QString();
    return w->findChild<QLineEdit *>(QStringLiteral("edit_dh"))->text();
}

} // namespace familytest
