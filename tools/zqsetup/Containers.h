#pragma once

#include <QString>

namespace zqsetup {

// Writes the account-set containers of the installation folder's data/:
// the template KZV.Dat and the demonstration set yanshi.dat.
void make_containers(const QString &installDir);

} // namespace zqsetup
