#pragma once

#include <QStringList>

// bench_report stock ... / bench_report table FILE (see StockReports.cpp).
int stock_main(const QStringList &args);
