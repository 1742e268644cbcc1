#pragma once
// Shared by the report window tests: the demonstration installation on the
// embedded engine, or on the PostgreSQL test server under the given name.
#include "../core/CoreTestSupport.h"

#include "core/Tfrm_main.h"
#include "reports/ReportsForms.h"
#include "support/Movements.h"

#include <cstdlib>

namespace reptest {

// Sums held in whole units of the last decimal (cents; quantities in
// ten-thousandths), written as the grid and its footer write them.
inline QString money_text(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::llabs(cents);
    return sign + QString::number(a / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

inline QString quantity_text(qint64 units)
{
    const QString sign = units < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::llabs(units);
    QString frac = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return sign + QString::number(a / 10000) + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
}

inline void use_test_server(zqsetup::InstallOptions &o, const QString &dbName)
{
    o.server = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
    o.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
    o.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
    o.dbName = dbName;
    o.recreate = true;
}

// Installs, starts the trading program without its login window and shows
// the main window with the report forms registered.
inline std::unique_ptr<coretest::InstalledProgram> start_reports_program(const zqsetup::InstallOptions &o)
{
    // One installation: a second one on the test server would drop the first's databases.
    auto prog = std::make_unique<coretest::InstalledProgram>(o);
    qputenv("ZQ_NO_OPEN", "1");
    if (!start_application().offerLogin())
        qFatal("start-up failed");
    register_reports_forms();
    frm_main->show();
    if (!QTest::qWaitForWindowExposed(frm_main))
        qFatal("the main window did not show");
    return prog;
}

} // namespace reptest
