#include "viewmodel/base/background_job.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace BackgroundJob {

namespace {

std::mutex runningLock;
std::condition_variable allDone;
int runningJobs = 0;
quint64 startedJobs = 0;

} // namespace

namespace detail {

void start(std::move_only_function<void()> body)
{
    {
        const std::lock_guard lock(runningLock);
        ++runningJobs;
        ++startedJobs;
    }
    std::thread([body = std::move(body)]() mutable {
        body();
        const std::lock_guard lock(runningLock);
        if (--runningJobs == 0)
            allDone.notify_all();
    }).detach();
}

} // namespace detail

void detached(std::function<void()> work)
{
    detail::start(std::move(work));
}

void waitForAll()
{
    std::unique_lock lock(runningLock);
    allDone.wait(lock, [] { return runningJobs == 0; });
}

int running()
{
    const std::lock_guard lock(runningLock);
    return runningJobs;
}

quint64 started()
{
    const std::lock_guard lock(runningLock);
    return startedJobs;
}

} // namespace BackgroundJob
