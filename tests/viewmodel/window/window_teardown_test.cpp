// A window closed while its run's answer is still streaming in, through the real claude against the
// loopback mock: the run goes on without the window and ends with its child, nothing reaches the
// dead window, and what streamed so far is saved. Its own binary, small enough to run under the
// sanitizers (`make test-sanitized`, `make test-tsan`), where a use of the freed window or a race
// between the run's threads and the window's teardown shows.

#include "live_run_support.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/settings/settings.h"

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class WindowTeardown : public LiveRunWindow
{
};

} // namespace

TEST_F(WindowTeardown, AWindowDestroyedMidStreamLetsItsRunEndAndKeepsWhatStreamed)
{
    QString answer;
    for (int word = 0; word < 120; ++word)
        answer += u"word%1 "_s.arg(word);
    answer = answer.trimmed();
    // About 200 deltas 15 ms apart: three seconds of answer.
    ASSERT_NO_FATAL_FAILURE(startWindow({ u"--text"_s, answer, u"--chunk"_s, u"4"_s, u"--delay-ms"_s, u"15"_s }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    const auto run = sendAndWaitMidAnswer(u"Tell me slowly"_s, 20);
    ASSERT_TRUE(run);
    const QString sessionID = run->sessionID;
    const QList<pid_t> claudes = children("claude");
    ASSERT_EQ(claudes.size(), 1);

    // Mid-stream: the run's reader keeps enqueueing while the window goes, and after.
    const QDateTime closedAt = QDateTime::currentDateTimeUtc();
    m_vm.reset();
    ASSERT_TRUE(waitUntil([] { return BackgroundJob::running() == 0; }, 120s)) << "the run ends without its window";
    settleBackgroundWork();
    EXPECT_TRUE(waitUntil([&] { return ::kill(claudes[0], 0) != 0; }, 30s)) << "its claude child has ended";

    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1) << "what streamed before the window closed is saved";
    const QString streamed = runs[0].finalSummary.trimmed();
    EXPECT_FALSE(streamed.isEmpty());
    EXPECT_LT(streamed.size(), answer.size()) << "the window closed before the answer was complete";
    EXPECT_TRUE(answer.startsWith(streamed)) << streamed.toStdString();
    // Its last sign of life is the window's end (to the stored whole second), which a later start
    // that finds the run left running closes it at: its time reads right.
    ASSERT_TRUE(runs[0].finishedAt);
    EXPECT_GE(runs[0].finishedAt->toSecsSinceEpoch(), closedAt.toSecsSinceEpoch());
}
