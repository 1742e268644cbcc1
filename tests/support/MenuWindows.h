#pragma once
// The windows of the trading program's main menu, for the tests that walk
// every one of them: the subsystems registered as the program's main
// registers them, the menu items that open a window (and the hidden ones
// reached by their handler), and an item opened as a click on it does.

#include "core/FormRegistry.h"
#include "core/MenuTable.h"
#include "core/Tfrm_main.h"

#include <QTest>

#if __has_include("core/CoreForms.h")
#include "core/CoreForms.h"
#define ZQ_MENU_HAS_CORE_FORMS 1
#endif
#if __has_include("masterdata/MasterdataForms.h")
#include "masterdata/MasterdataForms.h"
#define ZQ_MENU_HAS_MASTERDATA 1
#endif
#if __has_include("purchasing/PurchasingForms.h")
#include "purchasing/PurchasingForms.h"
#define ZQ_MENU_HAS_PURCHASING 1
#endif
#if __has_include("sales/SalesForms.h")
#include "sales/SalesForms.h"
#define ZQ_MENU_HAS_SALES 1
#endif
#if __has_include("warehouse/WarehouseForms.h")
#include "warehouse/WarehouseForms.h"
#define ZQ_MENU_HAS_WAREHOUSE 1
#endif
#if __has_include("settlement/SettlementForms.h")
#include "settlement/SettlementForms.h"
#define ZQ_MENU_HAS_SETTLEMENT 1
#endif
#if __has_include("reports/ReportsForms.h")
#include "reports/ReportsForms.h"
#define ZQ_MENU_HAS_REPORTS 1
#endif

#include <QAction>
#include <QList>
#include <QString>

namespace menuwindows {

// The same registrations as the program's main.
inline void register_all_forms()
{
#ifdef ZQ_MENU_HAS_CORE_FORMS
    register_core_forms();
#endif
#ifdef ZQ_MENU_HAS_MASTERDATA
    register_masterdata_forms();
#endif
#ifdef ZQ_MENU_HAS_PURCHASING
    register_purchasing_forms();
#endif
#ifdef ZQ_MENU_HAS_SALES
    register_sales_forms();
#endif
#ifdef ZQ_MENU_HAS_WAREHOUSE
    register_warehouse_forms();
#endif
#ifdef ZQ_MENU_HAS_SETTLEMENT
    register_settlement_forms();
#endif
#ifdef ZQ_MENU_HAS_REPORTS
    register_reports_forms();
#endif
}

struct Window
{
    QString item; // the menu item ("m_910302"), or "N21"
    QString cls;  // the window class it opens
};

// Every shown menu item that opens a window, then the hidden ones opened by
// their handler (报表设置, the profit-by-batch detail).
inline QList<Window> all()
{
    QList<Window> out;
    for (const MenuItem &i : menu_items())
        if (*i.formClass && i.visible)
            out.append({ QString::fromLatin1(i.name), QString::fromLatin1(i.formClass) });
    out.append({ QStringLiteral("m_910110"), QStringLiteral("Tfrm_rep_set") });
    out.append({ QStringLiteral("N21"), QStringLiteral("Tfrm_rep_lirun_pici_mx") });
    return out;
}

// The data rows of a test over every menu window: columns item and cls.
inline void add_rows()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    for (const Window &w : all())
        QTest::newRow(qPrintable(w.item)) << w.item << w.cls;
}

// What a click on the item does (a hidden item: its handler).
inline void open(const QString &item)
{
    if (item == QLatin1String("N21")) {
        frm_main->N21Click();
        return;
    }
    QAction *a = frm_main->menuAction(item);
    if (a && a->isVisible())
        a->trigger();
    else
        frm_main->menu_click(item);
}

} // namespace menuwindows
