#include "test_environment.h"
#include "viewmodel/messages/plan_file_loader.h"
#include "viewmodel/timeline/agent_run_timeline.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class PlanFileLoaderTest : public testing::Test
{
protected:
    VirtualClock clock;
    PlanFileLoader loader{ clock };
    QSignalSpy finished{ &loader, &PlanFileLoader::finished };
    const QString project = TestEnvironment::scratchHome() + u"/project"_s;

    void start(const QString &path, bool live = false)
    {
        loader.start({ path, { project, TestEnvironment::scratchHome() + u"/plans"_s }, live });
    }
    // Lets the attempt under way finish on its worker, then moves to the next one.
    void settleAttempt()
    {
        const int reported = finished.count();
        ASSERT_TRUE(waitUntil([&] { return finished.count() > reported || clock.pendingTimerCount() > 0; }));
    }
    std::optional<QString> outcome() const { return finished.last().first().value<std::optional<QString>>(); }
};

TEST_F(PlanFileLoaderTest, ReadsAPlanFoundInTheProject)
{
    TestEnvironment::writeFile(project + u"/PLAN.md"_s, "# Plan\n\n1. Skip comments.\n");
    start(u"`PLAN.md`"_s);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(outcome(), u"# Plan\n\n1. Skip comments.\n"_s);
}

TEST_F(PlanFileLoaderTest, PicksUpAFileWrittenWhilePolling)
{
    const QString path = project + u"/later.md"_s;
    start(path, true);
    settleAttempt();
    clock.advance(250ms);
    settleAttempt();
    EXPECT_EQ(finished.count(), 0);
    TestEnvironment::writeFile(path, "late plan");
    clock.advance(250ms);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(outcome(), u"late plan"_s);
}

TEST_F(PlanFileLoaderTest, GivesUpAfterItsAttempts)
{
    for (const bool live : { false, true }) {
        finished.clear();
        start(project + u"/never.md"_s, live);
        std::chrono::milliseconds waited{ 0 };
        while (finished.isEmpty()) {
            settleAttempt();
            if (finished.isEmpty()) {
                clock.advance(250ms);
                waited += 250ms;
            }
        }
        EXPECT_EQ(waited, live ? 7750ms : 2750ms);
        EXPECT_EQ(outcome(), std::nullopt);
    }
}

TEST_F(PlanFileLoaderTest, BlankFileEndsThePollWithBlankText)
{
    TestEnvironment::writeFile(project + u"/blank.md"_s, "  \n");
    start(project + u"/blank.md"_s);
    for (int attempt = 0; attempt < PlanFileLoader::finishedAttempts && finished.isEmpty(); ++attempt) {
        settleAttempt();
        clock.advance(250ms);
    }
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(outcome(), u"  \n"_s);
}

// A FIFO, a file over the limit and bytes that are not UTF-8 are never shown, and reading them
// never blocks: each attempt gives nothing.
TEST_F(PlanFileLoaderTest, ReadsOnlySmallRegularTextFiles)
{
    const QString fifo = project + u"/fifo.md"_s;
    TestEnvironment::writeFile(project + u"/keep"_s, "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large
        = TestEnvironment::writeFile(project + u"/large.md"_s, QByteArray(PlanFileLoader::byteLimit + 1, 'x'));
    const QString binary = TestEnvironment::writeFile(project + u"/binary.md"_s, "plan \xff\xfe");
    const QString fitting
        = TestEnvironment::writeFile(project + u"/fits.md"_s, QByteArray(PlanFileLoader::byteLimit, 'x'));
    const TimelineHost::PlanFileSearch search{ project, {} };
    EXPECT_EQ(PlanFileLoader::readPlanFile(fifo, search), std::nullopt);
    EXPECT_EQ(PlanFileLoader::readPlanFile(large, search), std::nullopt);
    EXPECT_EQ(PlanFileLoader::readPlanFile(binary, search), std::nullopt);
    EXPECT_EQ(PlanFileLoader::readPlanFile(fitting, search)->size(), PlanFileLoader::byteLimit);
}

// The run view starts the poll from its task id: a new selected thread starts it afresh.
TEST(AgentRunTimelinePlan, SelectingAnotherThreadRestartsTheLoad)
{
    VirtualClock clock;
    TimelineHost host{ clock };
    const QString project = TestEnvironment::scratchHome() + u"/project"_s;
    TestEnvironment::writeFile(project + u"/PLAN.md"_s, "# The plan");
    host.setPlanFileFolders({ { u"RUN-1"_s, project } }, std::nullopt, {});
    AgentRunTimeline view;
    view.setHost(&host);
    AgentRunRecord record;
    record.runID = u"RUN-1"_s;
    record.isPlanRun = true;
    record.planFilePath = u"PLAN.md"_s;
    view.setRun(record);
    EXPECT_EQ(view.planLoadTaskID(), u"PLAN.md|completed|idle|"_s);
    ASSERT_TRUE(waitUntil([&] { return view.planFileContent() == u"# The plan"_s; }));
    EXPECT_TRUE(view.showsPlanCard());
    EXPECT_EQ(view.summaryCopyText(), u"# The plan"_s);
    host.setSelectedThreadID(u"T-2"_s);
    EXPECT_EQ(view.planLoadTaskID(), u"PLAN.md|completed|idle|T-2"_s);
}

} // namespace
