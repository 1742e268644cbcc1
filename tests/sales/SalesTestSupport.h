#pragma once
// Shared by the sales tests: the purchasing tests' program fixture (a
// temporary installation, an administrator with every right, suppliers,
// a customer and goods) with the sales windows registered, sales units and
// selling prices, stock brought in through an approved purchase receipt,
// and helpers that drive the sales editors like an operator.

#include "../purchasing/PurchTestSupport.h"

#include "purchasing/PurchaseReceipt.h"
#include "sales/SalesDocuments.h"
#include "sales/SalesForms.h"

#include <QDir>
#include <QProcess>

namespace salestest {

using namespace purchtest;

inline const QString kCustomer = QStringLiteral("C01-城东商店");

class SalesProgram : public Program
{
public:
    SalesProgram()
    {
        register_sales_forms();
        auto x = [this](const char *sql, const QVariantList &b = {}) { c().execute(QString::fromUtf8(sql), b); };
        x("insert into zl_qy_kehu(k_code,k_name) values ('C02','西城超市')");
        // Selling prices; A001 is sold by the piece (个), C003 by the pack of 50.
        x("update zl_hp set h_jia_ls_can=8 where h_code='A001'");
        x("update zl_hp set h_jia_ls_can=15 where h_code='B002'");
        x("update zl_hp_hj set bit_xs=1 where hjid=1 and hid=?", { id("zl_hp", "h_code", QStringLiteral("A001")) });
        x("update zl_hp_hj set bit_xs=1 where hjid=4 and hid=?", { id("zl_hp", "h_code", QStringLiteral("C003")) });
    }

    // Stock through an approved purchase receipt: `qty` base units of `code`.
    QString stockIn(const QString &code, double qty)
    {
        auto *e = open_editor<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        e->Action_addExecute();
        fill_header(e);
        // By the piece: the unit 个 chosen in the line, `qty` of them at 10.
        if (!type_line(e, { code, qty, 10, 100, QStringLiteral("个") })) {
            e->close();
            return QString();
        }
        qputenv("ZQ_MESSAGE_ANSWERS", "yes");
        msg::reset_scripted_answers();
        const bool ok = e->Action_enExecute();
        const QString dh = e->edit_dh->text();
        e->close();
        return ok ? dh : QString();
    }

    double stock(const QString &code)
    {
        return scalar(QStringLiteral("select coalesce(sum(kc_sl),0) from vjxc_kucun_zhu where h_code=?"), { code })
            .toDouble();
    }
};

inline GoodsDocEditor *open_sales(const QString &cls)
{
    auto *e = open_editor<GoodsDocEditor>(cls);
    if (e)
        e->Action_addExecute();
    return e;
}

// A sales document's header with the customer and the main warehouse.
inline void fill_sales_header(GoodsDocEditor *e, const QString &customer = kCustomer)
{
    fill_header(e, customer);
}

// A line in the goods' selling unit (the piece for A001, ratio 1); for a
// unit without ratio the base quantity and price are typed as well.
inline void add_sales_line(GoodsDocEditor *e, const QString &code, double qty, double price)
{
    add_line(e, code, qty, price);
}

inline QString pdf_text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString shot_dir()
{
    const QString d = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR") ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
                                                                     : QDir::tempPath() + QStringLiteral("/sales-shots");
    QDir().mkpath(d);
    return d;
}

} // namespace salestest
