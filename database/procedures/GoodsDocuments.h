#pragma once

#include "database/Connection.h"

#include <QString>
#include <QStringList>

// The procedure set of a goods document type (number, line save, approve,
// unapprove, delete and, where the type has one, cash settlement), written
// once and stated per type as a table of values.
namespace accountdb {

struct DocType
{
    enum class Layout { Full, Order, Transfer, Count };   // parameter list of the save procedure
    enum class Stock { None, In, Out, Transfer, Count };   // what approval does to the stock
    enum class Side { None, Payable, Receivable };          // settlement tables of the cash procedure

    QString base;       // "jxc_cg_rk": tables <base>_zhu / <base>_mx, procedures <base>_save, <base>_zhu_en ...
    QString prefix;     // number prefix when the caller sends none
    QString ywKind;     // business kind
    Layout layout = Layout::Full;
    Stock stock = Stock::None;
    Side side = Side::None;
    int sign = 1;       // -1 for returns (money and open amounts run the other way)
    bool cash = false;  // has <base>_zhu_xk

    QString header() const { return base + QLatin1String("_zhu"); }
    QString lines() const { return base + QLatin1String("_mx"); }
};

// Parameter names of the save procedure, in the order the programs send them.
QStringList save_parameters(DocType::Layout layout);

// Registers <base>_zhu_dh, <base>_save, <base>_zhu_en, <base>_zhu_en_f,
// <base>_zhu_del and, for cash types, <base>_zhu_xk.
void register_document_type(const DocType &type);

// The procedures' bodies, callable from other procedures and tests.
QString number_document(db::Connection &c, const DocType &t, int kid, const QString &rq, int wid, int uid, const QString &prefix);
void approve_document(db::Connection &c, const DocType &t, const QString &dh, int uid);
void unapprove_document(db::Connection &c, const DocType &t, const QString &dh);
void delete_document(db::Connection &c, const DocType &t, const QString &dh);

} // namespace accountdb
