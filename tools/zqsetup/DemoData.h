#pragma once

namespace db { class Connection; }

namespace zqsetup {

// Size of a generated business; the demonstration set uses the defaults,
// the benchmarks ask for a large one.
struct DemoSize
{
    int goods = 200;
    int months = 3;
    int documentsPerMonth = 120;
    int linesPerDocument = 3;   // on average
    unsigned seed = 20261212;
};

// Fills an account set (schema and base rows already in place) with a
// deterministic small trading business, posted through the procedures.
void fill_demo_data(db::Connection &accountSet, const DemoSize &size = DemoSize());

} // namespace zqsetup
