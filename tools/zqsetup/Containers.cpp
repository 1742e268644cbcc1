#include "tools/zqsetup/Containers.h"

namespace zqsetup {

void make_containers(const QString &)
{
}

} // namespace zqsetup
