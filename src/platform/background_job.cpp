#include "platform/background_job.h"

#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace BackgroundJob {

namespace {

std::mutex countLock;
std::condition_variable allDone;
int runningJobs = 0;
int pendingJobs = 0;
quint64 startedJobs = 0;

void finishWork(bool handsBack)
{
    const std::lock_guard lock(countLock);
    if (!handsBack)
        --pendingJobs;
    if (--runningJobs == 0)
        allDone.notify_all();
}

} // namespace

namespace detail {

void start(Runner runner, bool handsBack, std::move_only_function<void()> body)
{
    {
        const std::lock_guard lock(countLock);
        ++runningJobs;
        ++pendingJobs;
        ++startedJobs;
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
    const std::lock_guard lock(countLock);
    --pendingJobs;
}

} // namespace detail

void detached(std::function<void()> work)
{
    detail::start(detail::Runner::OwnThread, false, std::move(work));
}

void waitForAll()
{
    std::unique_lock lock(countLock);
    allDone.wait(lock, [] { return runningJobs == 0; });
}

int running()
{
    const std::lock_guard lock(countLock);
    return runningJobs;
}

int pending()
{
    const std::lock_guard lock(countLock);
    return pendingJobs;
}

quint64 started()
{
    const std::lock_guard lock(countLock);
    return startedJobs;
}

} // namespace BackgroundJob
