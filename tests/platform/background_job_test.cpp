#include "platform/background_job.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QThread>

#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Runner {
    const char *name;
    void (*run)(const QObject *, std::function<int()>, std::function<void(int)>);
};

class BackgroundJobs : public testing::TestWithParam<Runner>
{
};

// The work waits on `gate` (the test's hold on it) and answers 42.
std::function<int()> heldWork(const std::shared_future<void> &gate, QThread **workedOn)
{
    return [gate, workedOn] {
        *workedOn = QThread::currentThread();
        gate.wait();
        return 42;
    };
}

TEST_P(BackgroundJobs, HandTheResultToTheGuiThreadAndCountTheJobUntilThen)
{
    const int pendingBefore = BackgroundJob::pending();
    std::promise<void> release;
    QThread *workedOn = nullptr;
    QThread *appliedOn = nullptr;
    int applied = 0;
    QObject context;
    GetParam().run(&context, heldWork(release.get_future().share(), &workedOn), [&](int result) {
        appliedOn = QThread::currentThread();
        applied = result;
    });
    ASSERT_TRUE(waitUntil([&] { return workedOn != nullptr; }));
    EXPECT_NE(workedOn, QCoreApplication::instance()->thread());
    EXPECT_GE(BackgroundJob::running(), 1);
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore + 1);

    release.set_value();
    BackgroundJob::waitForAll();
    // The work is done; its result is handed over by the event loop, not before.
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore + 1);
    ASSERT_TRUE(waitUntil([&] { return applied == 42; }));
    EXPECT_EQ(appliedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore);
}

TEST_P(BackgroundJobs, DropTheResultWhenTheContextIsGoneFirst)
{
    const int pendingBefore = BackgroundJob::pending();
    std::promise<void> release;
    QThread *workedOn = nullptr;
    bool applied = false;
    auto context = std::make_unique<QObject>();
    GetParam().run(context.get(), heldWork(release.get_future().share(), &workedOn), [&](int) { applied = true; });
    ASSERT_TRUE(waitUntil([&] { return workedOn != nullptr; }));
    context.reset();
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return BackgroundJob::pending() == pendingBefore; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
}

INSTANTIATE_TEST_SUITE_P(BackgroundJob, BackgroundJobs,
    testing::Values(Runner{ "OwnThread",
                        [](const QObject *context, std::function<int()> work, std::function<void(int)> apply) {
                            BackgroundJob::run(context, std::move(work), std::move(apply));
                        } },
        Runner{ "Pool",
            [](const QObject *context, std::function<int()> work, std::function<void(int)> apply) {
                BackgroundJob::runPooled(context, std::move(work), std::move(apply));
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Void work hands back a bare call; detached work is counted until it returns and hands nothing back.
TEST(BackgroundJob, VoidAndDetachedWorkAreCountedUntilDone)
{
    const int pendingBefore = BackgroundJob::pending();
    const quint64 startedBefore = BackgroundJob::started();
    QObject context;
    bool applied = false;
    std::atomic<bool> swept = false;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    BackgroundJob::run(
        &context, [gate] { gate.wait(); }, [&] { applied = true; });
    BackgroundJob::detached([gate, &swept] {
        gate.wait();
        swept = true;
    });
    EXPECT_EQ(BackgroundJob::started(), startedBefore + 2);
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore + 2);
    release.set_value();
    BackgroundJob::waitForAll();
    EXPECT_TRUE(swept);
    EXPECT_EQ(BackgroundJob::running(), 0);
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore + 1) << "the void job's call is still to come";
    ASSERT_TRUE(waitUntil([&] { return applied; }));
    EXPECT_EQ(BackgroundJob::pending(), pendingBefore);
}

} // namespace
