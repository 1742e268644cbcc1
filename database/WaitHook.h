#pragma once

#include <functional>

namespace db {

class Connection;

// Long statements show themselves. While a statement waits or works, the
// database layer calls wait_tick() every few milliseconds on the thread that
// ran it: the embedded engine from its busy handler (another connection
// holds the write lock) and its progress handler (a statement at work); a
// statement on the server engine runs on a helper thread while the caller
// ticks (libpq has no callback while it waits). The programs install a hook
// that, after about a second, shows a busy cursor and a status text and
// repaints the windows (platform/BusyIndicator). The hook must not run a
// statement or process events: it is called from inside the engine.
using WaitHook = std::function<void()>;
void set_wait_hook(WaitHook hook);
bool has_wait_hook();
void wait_tick();

// Runs a statement's execution (a QSqlQuery::exec on c's database). On the
// server engine, with a hook installed and on the thread that installed it,
// the execution runs on a helper thread (the caller does not touch the
// connection meanwhile) and the caller ticks every 50 ms until it is done;
// otherwise it runs directly.
bool run_watched(Connection &c, const std::function<bool()> &exec);

} // namespace db
