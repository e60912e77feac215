#include "git/git_refresh_scheduler.h"
#include "git/git_repository_service.h"
#include "model/when_ready.h"
#include "path_override.h"
#include "test_repository.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A window's side of the scheduler: loads are held until the test answers them.
class Window
{
public:
    bool runActive = false;
    QList<QUuid> loads; // every load started, in order
    QList<QUuid> applied;
    VirtualClock clock;
    GitRefreshScheduler scheduler{ clock, [this](const QUuid &id) { loads.append(id); }, [this] { return runActive; } };

    // The result of a load arrives on the GUI thread.
    void deliver(const QUuid &id)
    {
        if (!scheduler.isCurrent(id))
            return;
        applied.append(id);
        scheduler.finishLoad();
    }
};

} // namespace

TEST(GitRefreshScheduler, RequestsDuringALoadStartOneFollowUp)
{
    Window window;
    window.scheduler.requestRefresh();
    ASSERT_EQ(window.loads.size(), 1);
    EXPECT_TRUE(window.scheduler.isLoading());
    for (int request = 0; request < 3; ++request)
        window.scheduler.requestRefresh();
    EXPECT_EQ(window.loads.size(), 1) << "nothing starts while a load runs";

    window.deliver(window.loads[0]);
    ASSERT_EQ(window.loads.size(), 2) << "one follow-up for the three requests";
    EXPECT_NE(window.loads[1], window.loads[0]);
    EXPECT_TRUE(window.scheduler.isLoading());
    window.deliver(window.loads[1]);
    EXPECT_EQ(window.loads.size(), 2);
    EXPECT_FALSE(window.scheduler.isLoading());
}

// The same with real snapshot loads in the background, counted by the git processes they start.
TEST(GitRefreshScheduler, RequestsDuringARealLoadStartOneMoreSnapshot)
{
    TestRepository repository;
    repository.write(u"a.txt"_s, "a\n");
    const QString log = TestEnvironment::scratchHome() + u"/git.log"_s;
    const PathOverride countingGit(PathOverride::folderWithScript(u"bin"_s, u"git"_s,
        "#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() + "'\nexec '" + QStandardPaths::findExecutable(u"git"_s).toUtf8()
            + "' \"$@\"\n"));

    VirtualClock clock;
    QObject window;
    int applied = 0;
    std::optional<GitRefreshScheduler> scheduler;
    scheduler.emplace(
        clock,
        [&](const QUuid &id) {
            thenWithin(&window,
                QtConcurrent::run([root = repository.root()] { return GitRepositoryService::loadSnapshot(root, 80); }),
                [&, id](const auto &) {
                    if (scheduler->isCurrent(id)) {
                        ++applied;
                        scheduler->finishLoad();
                    }
                });
        },
        [] { return false; });

    scheduler->requestRefresh();
    for (int request = 0; request < 3; ++request)
        scheduler->requestRefresh();
    ASSERT_TRUE(waitUntil([&] { return applied == 2 && !scheduler->isLoading(); }));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("rev-parse --show-toplevel"), 2);
}

TEST(GitRefreshScheduler, ResultsOfOlderRequestsAreDropped)
{
    Window window;
    window.scheduler.requestRefresh();
    const QUuid first = window.loads[0];
    window.scheduler.resetLoadState(); // the window was reset while the load ran
    window.scheduler.requestRefresh();
    ASSERT_EQ(window.loads.size(), 2);

    window.deliver(first);
    EXPECT_TRUE(window.applied.isEmpty());
    EXPECT_TRUE(window.scheduler.isLoading()) << "a stale result changes nothing";
    window.deliver(window.loads[1]);
    EXPECT_EQ(window.applied, QList<QUuid>{ window.loads[1] });
}

TEST(GitRefreshScheduler, EditBurstGivesOneRefreshAfterTheLastEdit)
{
    Window window;
    window.scheduler.scheduleDebouncedRefresh();
    window.clock.advance(1s);
    EXPECT_TRUE(window.loads.isEmpty()) << "no run, no debounced refresh";

    window.runActive = true;
    for (int edit = 0; edit < 10; ++edit) {
        window.scheduler.scheduleDebouncedRefresh();
        window.clock.advance(100ms);
    }
    EXPECT_TRUE(window.loads.isEmpty());
    window.clock.advance(549ms); // 649 ms after the last edit
    EXPECT_TRUE(window.loads.isEmpty());
    window.clock.advance(1ms);
    EXPECT_EQ(window.loads.size(), 1);
    window.clock.advance(5s);
    EXPECT_EQ(window.loads.size(), 1);
}

TEST(GitRefreshScheduler, LoopRefreshesWhileRunsAreActive)
{
    Window window;
    window.runActive = true;
    window.scheduler.updateRunRefreshLoop();
    window.scheduler.updateRunRefreshLoop();
    window.clock.advance(11999ms);
    EXPECT_TRUE(window.loads.isEmpty());
    window.clock.advance(1ms);
    ASSERT_EQ(window.loads.size(), 1) << "one loop, whose first round is one period in";
    window.deliver(window.loads[0]);
    window.clock.advance(12s);
    EXPECT_EQ(window.loads.size(), 2);
    window.deliver(window.loads[1]);

    // The last run ends with an edit's refresh pending: the loop stops, the refresh happens now.
    window.scheduler.scheduleDebouncedRefresh();
    window.runActive = false;
    window.scheduler.runEnded();
    EXPECT_EQ(window.loads.size(), 3);
    EXPECT_FALSE(window.scheduler.isRunLoopActive());
    EXPECT_FALSE(window.scheduler.isDebouncePending());
    window.deliver(window.loads[2]);
    window.clock.advance(60s);
    EXPECT_EQ(window.loads.size(), 3);
}

TEST(GitRefreshScheduler, LoopStopsByItselfWhenRunsEndUnnoticed)
{
    Window window;
    window.runActive = true;
    window.scheduler.updateRunRefreshLoop();
    window.runActive = false;
    window.clock.advance(12s);
    EXPECT_TRUE(window.loads.isEmpty());
    EXPECT_FALSE(window.scheduler.isRunLoopActive());
    EXPECT_EQ(window.clock.pendingTimerCount(), 0);
}
