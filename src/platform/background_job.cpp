#include "platform/background_job.h"

#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace BackgroundJob {

namespace {

struct Counts {
    std::mutex lock;
    std::condition_variable allDone;
    int running = 0;
    int pending = 0;
    quint64 started = 0;
};

// Never destroyed: a job's thread may still finish while the process exits, after the statics are
// gone.
Counts &counts()
{
    static Counts *const instance = new Counts;
    return *instance;
}

void finishWork(bool handsBack)
{
    Counts &c = counts();
    const std::lock_guard lock(c.lock);
    if (!handsBack)
        --c.pending;
    if (--c.running == 0)
        c.allDone.notify_all();
}

} // namespace

namespace detail {

void start(Runner runner, bool handsBack, std::move_only_function<void()> body)
{
    {
        Counts &c = counts();
        const std::lock_guard lock(c.lock);
        ++c.running;
        ++c.pending;
        ++c.started;
    }
    // QThreadPool::start takes a copyable function.
    auto job = std::make_shared<std::move_only_function<void()>>([handsBack, body = std::move(body)]() mutable {
        body();
        finishWork(handsBack);
    });
    if (runner == Runner::Pool)
        QThreadPool::globalInstance()->start([job] { (*job)(); });
    else
        std::thread([job] { (*job)(); }).detach();
}

void finishHandBack()
{
    Counts &c = counts();
    const std::lock_guard lock(c.lock);
    --c.pending;
}

} // namespace detail

void detached(std::function<void()> work)
{
    detail::start(detail::Runner::OwnThread, false, std::move(work));
}

void waitForAll()
{
    Counts &c = counts();
    std::unique_lock lock(c.lock);
    c.allDone.wait(lock, [&c] { return c.running == 0; });
}

int running()
{
    Counts &c = counts();
    const std::lock_guard lock(c.lock);
    return c.running;
}

int pending()
{
    Counts &c = counts();
    const std::lock_guard lock(c.lock);
    return c.pending;
}

quint64 started()
{
    Counts &c = counts();
    const std::lock_guard lock(c.lock);
    return c.started;
}

} // namespace BackgroundJob
