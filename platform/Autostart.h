#pragma once

#include <QString>

// Start-with-session entries: one XDG autostart file "<name>.desktop" per
// entry in the user's autostart folder (~/.config/autostart, or
// $XDG_CONFIG_HOME/autostart; ZQ_AUTOSTART_DIR overrides both, which the
// tests use). An entry names the program file it starts; TryExec makes the
// session skip an entry whose program is missing.
namespace autostart {

QString folder();
QString entryPath(const QString &name);

bool exists(const QString &name);
// The program file the entry starts (empty when there is no entry).
QString value(const QString &name);
// Writes (or rewrites) the entry; false when the folder is not writable.
bool write(const QString &name, const QString &programPath);
// Removes the entry; true when it is gone afterwards.
bool remove(const QString &name);

// Quotes a path for the Exec key of a desktop entry.
QString quoteExec(const QString &path);
QString unquoteExec(const QString &exec);

} // namespace autostart
