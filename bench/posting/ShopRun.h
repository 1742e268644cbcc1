#pragma once

#include "database/ConnectionString.h"

#include <QString>

// (f) of bench_posting: the concurrency test's posting worker as a shop of
// counters on the server, one process against eight (ShopRun.cpp).
struct ShopOptions
{
    QString worker;        // tst_posting_concurrency, started with --posting-worker
    int commands = 200;    // a worker's commands
    int workers = 8;
    int rounds = 3;
    QString method;        // G1's method only (else 月均加权法 and 先进先出法)
};

int run_shop(const ShopOptions &o, const db::ConnectionParams &server, const QString &installDir, const QString &script);
