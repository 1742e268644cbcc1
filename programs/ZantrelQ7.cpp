// The trading program: register the windows of every subsystem, then
// start-up, login and the main window (core/Startup).
#include "core/Startup.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"

#include <QApplication>

// Each subsystem library exposes register_<subsystem>_forms() in
// <subsystem>/<Subsystem>Forms.h; a subsystem that has none yet is skipped.
#if __has_include("masterdata/MasterdataForms.h")
#include "masterdata/MasterdataForms.h"
// Defined only together with the include, so register_all_forms never calls a function that was
// not declared.
#define ZQ_HAS_MASTERDATA 1
#endif
#if __has_include("purchasing/PurchasingForms.h")
#include "purchasing/PurchasingForms.h"
#define ZQ_HAS_PURCHASING 1
#endif
#if __has_include("sales/SalesForms.h")
#include "sales/SalesForms.h"
#define ZQ_HAS_SALES 1
#endif
#if __has_include("warehouse/WarehouseForms.h")
#include "warehouse/WarehouseForms.h"
#define ZQ_HAS_WAREHOUSE 1
#endif
#if __has_include("settlement/SettlementForms.h")
#include "settlement/SettlementForms.h"
#define ZQ_HAS_SETTLEMENT 1
#endif
#if __has_include("reports/ReportsForms.h")
#include "reports/ReportsForms.h"
#define ZQ_HAS_REPORTS 1
#endif
#if __has_include("core/CoreForms.h")
#include "core/CoreForms.h"
#define ZQ_HAS_CORE_FORMS 1
#endif

// The choice is made when this file is compiled: a subsystem whose header was not found then
// leaves no call here, and the program still builds without it.
static void register_all_forms()
{
#ifdef ZQ_HAS_CORE_FORMS
    register_core_forms();
#endif
#ifdef ZQ_HAS_MASTERDATA
    register_masterdata_forms();
#endif
#ifdef ZQ_HAS_PURCHASING
    register_purchasing_forms();
#endif
#ifdef ZQ_HAS_SALES
    register_sales_forms();
#endif
#ifdef ZQ_HAS_WAREHOUSE
    register_warehouse_forms();
#endif
#ifdef ZQ_HAS_SETTLEMENT
    register_settlement_forms();
#endif
#ifdef ZQ_HAS_REPORTS
    register_reports_forms();
#endif
}

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is made. It lives in main, so it outlasts
    // everything run_program does with it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZantrelQ7"));
    install_qt_translations();
    program_windows::install();
    // Registration comes before run_program, which goes through login to the main window, so the
    // forms are known by the time a window can be asked for.
    register_all_forms();
    return run_program(app);
}
