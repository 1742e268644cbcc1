#pragma once

#include <QDate>

namespace db { class Connection; }

namespace zqsetup {

// Size of a generated business; the demonstration set uses the defaults,
// the benchmarks ask for a large one.
struct DemoSize
{
    int goods = 200;
    int months = 12;            // calendar months, the last one the set-up date's
    int documentsPerMonth = 40; // goods documents; the set-up date gets a few more of each kind
    int linesPerDocument = 3;   // on average
    unsigned seed = 20261212;
    QDate until;                // the set-up date; invalid: demo_date()
    // Each document in a unit of its own, as a window posts it (the posting
    // benchmark); else a month's documents share one, which is much quicker.
    bool unitPerDocument = false;
};

// The set-up date of a demonstration business: ZQ_DEMO_DATE (yyyy-MM-dd)
// when it is set and valid, else today. The tests pin it so that their
// figures stay the same from day to day.
QDate demo_date();

// Fills an account set (schema and base rows already in place) with a
// deterministic small trading business, posted through the procedures:
// the same size, seed and date give the same business.
void fill_demo_data(db::Connection &accountSet, const DemoSize &size = DemoSize());

} // namespace zqsetup
