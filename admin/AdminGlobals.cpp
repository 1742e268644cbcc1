#include "admin/AdminGlobals.h"

namespace admin {

Globals &g()
{
    static Globals globals;
    return globals;
}

void reset_globals()
{
    g() = Globals{};
}

} // namespace admin
