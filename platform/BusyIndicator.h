#pragma once

#include <QString>

// A long statement shows itself: installed as the database layer's wait
// hook (db::set_wait_hook), it notes when the statements of one command
// started (the first tick since the event loop last ran) and, a second
// later, shows the busy cursor and the status text busy::kText in a label
// `busy_status` at the foot of the active window; from then on it repaints
// the visible windows every 100 ms while the engine waits or works. It never
// processes events (no click or timer can start another command meanwhile)
// and never runs a statement. Both go when the event loop runs again.
namespace busy {

inline const QString kText = QStringLiteral("正在等待数据库处理，请稍候……");

void install();    // db::set_wait_hook(&busy::tick)
void tick();       // the hook
bool isShown();

} // namespace busy
