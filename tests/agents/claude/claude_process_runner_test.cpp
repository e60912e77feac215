#include "agents/claude/detail/attempt_capture.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "process_test_support.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QFile>

#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::expected<ChildExit, ChildProcessError> runShell(const QString &script, const QUuid &runID, LineSink &out,
    LineSink &err, const QHash<QString, QString> &overrides = {})
{
    return ClaudeCLIService::runClaudeProcess(
        u"/bin/sh"_s, { u"-c"_s, script }, std::nullopt, overrides, runID, out.handler(), err.handler());
}

} // namespace

TEST(ClaudeProcessRunner, BackgroundWaitCeilingIsSetUnlessGiven)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> inherited;
        QHash<QString, QString> overrides;
        QString expected;
    };
    const QList<Case> cases{
        { "Default", std::nullopt, {}, u"7200000"_s },
        { "Inherited", QByteArray("60000"), {}, u"60000"_s },
        { "Override", std::nullopt, { { u"CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS"_s, u"5"_s } }, u"5"_s },
    };
    for (const Case &test : cases) {
        if (test.inherited)
            qputenv("CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS", *test.inherited);
        LineSink out, err;
        const auto exit = runShell(
            u"echo \"$CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS\""_s, QUuid::createUuid(), out, err, test.overrides);
        qunsetenv("CLAUDE_CODE_PRINT_BG_WAIT_CEILING_MS");
        ASSERT_TRUE(exit) << test.name;
        EXPECT_EQ(out.lines(), QStringList{ test.expected }) << test.name;
    }
}

TEST(ClaudeProcessRunner, WorkingFolderIsUsedWhenItExists)
{
    const QString folder = TestEnvironment::scratchHome();
    LineSink out, err;
    const auto exit = ClaudeCLIService::runClaudeProcess(
        u"/bin/sh"_s, { u"-c"_s, u"pwd -P"_s }, folder, {}, QUuid::createUuid(), out.handler(), err.handler());
    ASSERT_TRUE(exit);
    EXPECT_EQ(out.lines(), QStringList{ folder });
}

TEST(ClaudeProcessRunner, LaunchFailureRegistersNothing)
{
    const QUuid runID = QUuid::createUuid();
    LineSink out, err;
    const auto exit = ClaudeCLIService::runClaudeProcess(
        TestEnvironment::scratchHome() + u"/claude"_s, {}, std::nullopt, {}, runID, out.handler(), err.handler());
    ASSERT_FALSE(exit);
    EXPECT_EQ(exit.error(), ChildProcessError::NotFound);
    EXPECT_FALSE(ClaudeCLIService::isProcessRunning(runID));
}

TEST(ClaudeProcessRunner, StopByRunIDEndsTheChildAndItsGrandchildWithinASecond)
{
    const QUuid runID = QUuid::createUuid();
    LineSink out, err;
    auto run = std::async(std::launch::async, [&] { return runShell(u"sleep 60 & echo $!; wait"_s, runID, out, err); });
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    ASSERT_TRUE(ClaudeCLIService::isProcessRunning(runID));
    const pid_t grandchild = out.lines().at(0).toInt();
    ASSERT_TRUE(processIsAlive(grandchild));

    QElapsedTimer timer;
    timer.start();
    ClaudeCLIService::terminateProcess(runID);
    EXPECT_FALSE(ClaudeCLIService::isProcessRunning(runID));
    ASSERT_EQ(run.wait_for(1s), std::future_status::ready) << "the stopped run did not return within a second";
    const auto exit = run.get();

    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->stopped);
    EXPECT_EQ(exit->status, SIGTERM);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(processEnds(grandchild, std::chrono::milliseconds(std::max<qint64>(0, 1000 - timer.elapsed()))))
        << "the grandchild was left behind";
}

TEST(ClaudeProcessRunner, StoppedChildStillDeliversItsLastOutput)
{
    const QUuid runID = QUuid::createUuid();
    LineSink out, err;
    auto run = std::async(std::launch::async, [&] {
        return runShell(u"trap 'echo bye; exit 0' TERM; echo ready; while :; do sleep 0.05; done"_s, runID, out, err);
    });
    ASSERT_TRUE(waitUntil([&] { return !out.lines().isEmpty(); }));
    ClaudeCLIService::terminateProcess(runID);
    const auto exit = run.get();

    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(out.lines(), (QStringList{ u"ready"_s, u"bye"_s }));
    ClaudeCLIService::terminateProcess(runID); // unknown by now: nothing happens
}

TEST(ClaudeProcessRunner, AnErrorResultNeverCountsAsSuccess)
{
    ClaudeCLIService::AttemptCapture clean;
    ClaudeCLIService::AttemptCapture failed;
    failed.setErrorResultReason(u"API Error: 529"_s);
    EXPECT_EQ(ClaudeCLIService::judgedExitStatus(0, clean), 0);
    EXPECT_EQ(ClaudeCLIService::judgedExitStatus(0, failed), 1);
    EXPECT_EQ(ClaudeCLIService::judgedExitStatus(2, failed), 2);
    EXPECT_EQ(ClaudeCLIService::judgedExitStatus(2, clean), 2);
}

TEST(ClaudeProcessRunner, StopBetweenAttemptsOfAnOpenRunStartsNothingMore)
{
    const QUuid runID = QUuid::createUuid();
    const QString marker = TestEnvironment::scratchHome() + u"/started"_s;
    LineSink out, err;
    {
        const ClaudeCLIService::RunStopScope scope(runID);
        ASSERT_TRUE(runShell(u"true"_s, runID, out, err));
        // No child of the run is registered now, as between two attempts.
        ClaudeCLIService::terminateProcess(runID);
        const auto next = runShell(u"touch '%1'"_s.arg(marker), runID, out, err);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->stopped);
        EXPECT_FALSE(QFile::exists(marker));
    }
    // Once the run is over, its id keeps nothing: a stop of an unknown run does nothing.
    ClaudeCLIService::terminateProcess(runID);
    const auto later = runShell(u"touch '%1'"_s.arg(marker), runID, out, err);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->stopped);
    EXPECT_TRUE(QFile::exists(marker));
}
