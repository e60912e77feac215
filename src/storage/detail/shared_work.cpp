#include "storage/detail/shared_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace SharedWork {

namespace {

// Held by every thread that may still take an index: a pool thread that starts after the caller
// returned finds every index taken, and calls nothing.
struct Shared {
    const std::function<void(qsizetype)> *work = nullptr; // valid while an index is left
    qsizetype count = 0;
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype done = 0; // guarded by mutex

    void takeAll()
    {
        qsizetype called = 0;
        for (qsizetype index = next++; index < count; index = next++) {
            (*work)(index);
            ++called;
        }
        if (called == 0)
            return;
        {
            const std::lock_guard lock(mutex);
            done += called;
        }
        changed.notify_all();
    }
};

} // namespace

void run(QThreadPool &pool, qsizetype count, const std::function<void(qsizetype)> &work)
{
    if (count <= 0)
        return;
    auto shared = std::make_shared<Shared>();
    shared->work = &work;
    shared->count = count;
    const qsizetype helpers = std::min<qsizetype>(pool.maxThreadCount(), count - 1);
    for (qsizetype i = 0; i < helpers; ++i)
        pool.start([shared] { shared->takeAll(); });
    shared->takeAll();
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->done == count; });
}

} // namespace SharedWork
