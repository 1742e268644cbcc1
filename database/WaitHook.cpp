/*
 * Keeps one process-wide hook together with the thread that installed it, and calls the hook from
 * that thread while a statement runs. run_watched passes the execution to a single long-lived
 * helper thread and loops in the caller, ticking between 50 ms waits; without a hook, on another
 * thread or on the embedded engine it executes in place. Job pointer, done flag and result cross
 * between the two threads under one mutex.
 */
#include "database/WaitHook.h"

#include "database/Connection.h"
#include "database/Engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace db {

namespace {

struct HookState
{
    WaitHook hook;
    std::thread::id owner;
    std::atomic<bool> set{false};
};

HookState &hook_state()
{
    static HookState s;
    return s;
}

// One helper thread runs the server statements of the hook's thread, one at
// a time; it is started on first use and lives as long as the process.
class Helper
{
public:
    bool run(const std::function<bool()> &exec)
    {
        std::unique_lock lock(m_mutex);
        m_job = &exec;
        m_done = false;
        m_wake.notify_one();
        // The mutex is free during the tick, so the helper can store its result meanwhile; the
        // predicate is tested again after relocking, so a notification sent during the tick is not
        // lost.
        while (!m_finished.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            lock.unlock();
            wait_tick();
            lock.lock();
        }
        m_job = nullptr;
        return m_result;
    }

    static Helper &instance()
    {
        static Helper *h = new Helper; // never destroyed: the thread outlives static destruction
        return *h;
    }

private:
    Helper()
        : m_thread([this] { loop(); })
    {
        m_thread.detach();
    }

    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // m_done keeps a finished job from running twice before the caller wakes and clears
            // m_job.
            m_wake.wait(lock, [this] { return m_job != nullptr && !m_done; });
            const std::function<bool()> *job = m_job;
            lock.unlock();
            const bool result = (*job)();
            lock.lock();
            m_result = result;
            m_done = true;
            m_finished.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    const std::function<bool()> *m_job = nullptr;
    bool m_done = true;
    bool m_result = false;
    std::thread m_thread;
};

} // namespace

void set_wait_hook(WaitHook hook)
{
    HookState &s = hook_state();
    s.set = false;
    s.hook = std::move(hook);
    s.owner = std::this_thread::get_id();
    s.set = bool(s.hook);
}

bool has_wait_hook()
{
    return hook_state().set;
}

void wait_tick()
{
    HookState &s = hook_state();
    if (s.set && s.owner == std::this_thread::get_id())
        s.hook();
}

bool run_watched(Connection &c, const std::function<bool()> &exec)
{
    HookState &s = hook_state();
    if (!s.set || s.owner != std::this_thread::get_id() || c.engine().kind() == ServerAddress::Kind::Embedded)
        return exec();
    wait_tick();
    return Helper::instance().run(exec);
}

} // namespace db
