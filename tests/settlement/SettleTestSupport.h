#pragma once
// Shared by the settlement window tests: the program on a temporary
// installation (from the purchasing tests' support), business documents
// posted through the procedures, and the settlement windows registered.

#include "purchasing/PurchTestSupport.h"

#include "settlement/SettlementEditors.h"
#include "settlement/SettlementForms.h"
#include "settlement/family/SettlementQueryList.h"

#include <QProcess>

namespace settletest {

using namespace purchtest;

inline QString pdf_text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A goods document (receipt, return, shipment ...) of one line of goods
// A001 for the partner, numbered, saved and approved through the procedures.
inline QString post_document(Program &p, const QString &base, int kid, double qty, double price)
{
    db::Connection &c = p.c();
    const QString rq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");
    const int hid = p.scalar(QStringLiteral("select autoid from zl_hp where h_code='A001'")).toInt();
    db::Transaction t(c);
    const QString dh = c.call(base + QStringLiteral("_zhu_dh"), { kid, rq, 1, 1, QString() }).value(0).toString();
    const double je = qty * price;
    QVariantList a{ dh, 1, hid, 1, 1, 1, 1 };
    a += QVariantList{ price, price, qty, je, 100, price, 0, 0, price, 0, je, QString(), QString(), QString(), QString(),
        QStringLiteral("0") };
    a += QVariantList{ rq, kid, QString(), QString(), QString(QStringLiteral("FP-") + dh), rq, QString(), QString(), 0, 1, QString(), 0,
        QStringLiteral("1"), QString::number(price), QString::number(qty) };
    c.call(base + QStringLiteral("_save"), a);
    c.call(base + QStringLiteral("_zhu_en"), { dh, 1, rq, 0 });
    t.commit();
    return dh;
}

inline QString shot_dir()
{
    const QString d = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR") ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
                                                                      : QDir::tempPath() + QStringLiteral("/settle-shots");
    QDir().mkpath(d);
    return d;
}

} // namespace settletest
