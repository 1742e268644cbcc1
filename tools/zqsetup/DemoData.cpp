#include "tools/zqsetup/DemoData.h"

namespace zqsetup {

void fill_demo_data(db::Connection &, const DemoSize &)
{
}

} // namespace zqsetup
