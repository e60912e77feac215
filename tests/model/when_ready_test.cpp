// Continuations that end with their object: a result reaches a living context on its thread, an
// ended future without a result says so (or runs nothing), and a context that went first takes the
// continuation with it instead of aborting the process; futures that end on other threads just as
// they are watched hand over their results once each (where Qt 6.4's own `then` runs some twice and
// ends the process).

#include "model/when_ready.h"
#include "wait_until.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

TEST(WhenReady, AResultReachesALivingContextOnItsThread)
{
    QObject context;
    QPromise<int> promise;
    promise.start();
    std::optional<int> applied;
    std::optional<int> next;
    Qt::HANDLE thread = nullptr;
    whenReady(&context, promise.future(), [&](std::optional<int> result) { applied = result.value_or(-1); });
    thenWithin(&context, promise.future(), [&](int result) {
        next = result;
        thread = QThread::currentThreadId();
    });
    std::thread([&] {
        promise.addResult(42);
        promise.finish();
    }).join();
    ASSERT_TRUE(waitUntil([&] { return applied && next; }, 10s));
    EXPECT_EQ(*applied, 42);
    EXPECT_EQ(*next, 42);
    EXPECT_EQ(thread, QThread::currentThreadId());
}

TEST(WhenReady, AFutureEndedWithoutAResultIsSaidSoOrRunsNothing)
{
    QObject context;
    bool toldNothing = false;
    bool ran = false;
    {
        QPromise<int> dropped;
        dropped.start();
        whenReady(&context, dropped.future(), [&](std::optional<int> result) { toldNothing = !result; });
        thenWithin(&context, dropped.future(), [&](int) { ran = true; });
    } // a promise dropped unfinished cancels its future
    ASSERT_TRUE(waitUntil([&] { return toldNothing && context.children().isEmpty(); }, 10s));
    EXPECT_FALSE(ran);
}

TEST(WhenReady, AContextGoneFirstTakesTheContinuationWithIt)
{
    auto context = std::make_unique<QObject>();
    QPromise<int> promise;
    promise.start();
    bool ran = false;
    whenReady(context.get(), promise.future(), [&](std::optional<int>) { ran = true; });
    thenWithin(context.get(), promise.future(), [&](int) { ran = true; });
    context.reset();
    promise.addResult(7);
    promise.finish();
    // The watchers went with the context: nothing is left to deliver the result.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ran);
}

// A future that a pool thread ends with `value` at once.
QFuture<int> endedOnThePool(int value)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> future = promise->future();
    QThreadPool::globalInstance()->start([promise, value] {
        promise->addResult(value);
        promise->finish();
    });
    return future;
}

TEST(WhenReady, FuturesEndingAsTheyAreWatchedHandOverEachResultOnce)
{
    QObject context;
    constexpr int futures = 20'000;
    std::vector<int> handed(futures, 0);
    for (int index = 0; index < futures; ++index) {
        // The pool's task may end before, while or after the watcher takes the future.
        if (index % 3 == 0)
            thenWithin(&context, endedOnThePool(index), [&](int result) { ++handed[result]; });
        else if (index % 3 == 1)
            whenReady(&context, endedOnThePool(index), [&](std::optional<int> result) {
                if (result)
                    ++handed[*result];
            });
        else
            whenFinished(&context, endedOnThePool(0), [&, index] { ++handed[index]; });
        if (index % 64 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return context.children().isEmpty(); }, 120s));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(handed.begin(), handed.end(), 1), futures);
}
