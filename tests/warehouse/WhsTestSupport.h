#pragma once
// Shared by the warehouse tests: the purchasing test program (temporary
// installation, administrator with every right, suppliers and goods) with
// the warehouse windows registered, and helpers for stock and documents.

#include "../purchasing/PurchTestSupport.h"

#include "core/TDM_JXC_KC.h"
#include "warehouse/StockDocuments.h"
#include "warehouse/WarehouseForms.h"

#include <QProcess>

namespace whstest {

using namespace purchtest;

inline void start(Program &p)
{
    register_warehouse_forms();
    (void)p;
}

// Opening stock of a goods through the procedure (quantity in base units).
inline QString opening_stock(Program &p, const QString &code, const QString &warehouse, double qty, double cost,
    const QString &attribute = QStringLiteral("无"))
{
    const QVariantList out = p.c().call(QStringLiteral("jxc_kucun_csh_save"),
        { QString(), QStringLiteral("2026-01-01 08:00:00"), p.id("zl_hp", "h_code", code),
            p.id("zl_ck", "name", warehouse), p.id("zl_hk", "name", attribute), 1, qty, cost, qty * cost, QString(),
            QString(), QString(), 1, 1, QStringLiteral("CS"), 1, cost, qty });
    return out.value(0).toString();
}

inline double stock(Program &p, const QString &code, const QString &warehouse, const QString &attribute = QStringLiteral("无"))
{
    return p.scalar(QStringLiteral("select kc_sl from vjxc_kucun_zhu where h_code=? and ck_name=? and hk_name=?"),
                { code, warehouse, attribute })
        .toDouble();
}

inline QString pdf_text(const QString &pdf)
{
    QProcess pr;
    pr.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    pr.waitForFinished(20000);
    return QString::fromUtf8(pr.readAllStandardOutput());
}

// Typing into the editor's line grid: the cell of `column` on the current
// line clicked (unless it is the current cell), then the keys, which open
// the cell editor; Enter is the caller's.
inline void type_in_cell(LineDocumentEditor *e, int column, const QString &text)
{
    DataGrid *g = e->DBGridEh1;
    if (!gridtyping::select_cell(g, e->lines()->currentRow(), column) || !gridtyping::type_in_current_cell(g, text))
        QTest::qFail(qPrintable(QStringLiteral("no cell editor took %1").arg(text)), __FILE__, __LINE__);
}

// A transfer line typed as an operator does: 增加行, the code and Enter (the
// look-up fills the line and moves to the unit), Enter to the quantity, the
// quantity and Enter, the price and Enter (each Enter recalculates).
inline void add_transfer_line(StockDocEditor *e, const QString &code, double qty, double price)
{
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    type_in_cell(e, 0, code);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type_text(QString::number(qty));
    key(Qt::Key_Return);
    type_text(QString::number(price));
    key(Qt::Key_Return);
}

inline void transfer_header(StockDocEditor *e, const QString &to = QStringLiteral("二号仓"))
{
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    e->combox_ckid->setEditText(QStringLiteral("总仓"));
    e->combox_hkid->setEditText(QStringLiteral("无"));
    e->combox_ckid_m->setEditText(to);
    e->combox_hkid_m->setEditText(QStringLiteral("无"));
}

// A stock-taking line typed: the code and Enter, then along the Enter path
// (unit, attribute, warehouse) to the book and the counted quantity, past
// the difference to the price.
inline void count_line(StockDocEditor *e, const QString &code, double book, double counted, double price)
{
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    type_in_cell(e, 0, code);
    key(Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Return); // unit -> attribute -> warehouse -> book
    type_text(QString::number(book));
    key(Qt::Key_Return);
    type_text(QString::number(counted));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // difference -> price
    type_text(QString::number(price));
    key(Qt::Key_Return);
}

} // namespace whstest
