// A window's usage dashboard while an answer streams into the same window's conversation, the run
// going through the real claude against the loopback mock.

#include "live_run_support.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_view_model.h"

#include <QStringList>

#include <memory>

using namespace std::chrono_literals;

namespace {

class UsageDashboardLive : public LiveRunWindow
{
};

} // namespace

// What an answer streaming into a listed thread sets off (the run's text and card, the thread's
// row) rebuilds the dashboard only where a figure it shows changed: the CLI writes the message sent
// into the transcript while the answer streams, and the thread's new message count reaches the
// dashboard then. Nothing else does.
TEST_F(UsageDashboardLive, AStreamingAnswerRebuildsTheDashboardOnlyForWhatItShows)
{
    QStringList words;
    for (int word = 0; word < 80; ++word)
        words.append(u"word%1"_s.arg(word));
    const QString answer = words.join(u' ');
    ASSERT_NO_FATAL_FAILURE(startWindow({ u"--text"_s, answer, u"--chunk"_s, u"6"_s, u"--delay-ms"_s, u"30"_s }));
    UsageDashboardViewModel *dashboard = m_vm->usage()->dashboard();
    // The thread's first answer lists it as a session; the next answer streams into the listed thread.
    send(u"Start the thread"_s);
    ASSERT_TRUE(waitForRunsToEnd());
    const auto midAnswer = sendAndWaitMidAnswer(u"Stream a long answer"_s, 12);
    ASSERT_TRUE(midAnswer);
    const int rebuilds = dashboard->rebuildCount();
    // The changes of the usage snapshot from here on (a listener outlives the test's locals).
    struct Snapshots {
        UsageSnapshot last;
        int changes = 0;
    };
    auto snapshots = std::make_shared<Snapshots>(Snapshots{ m_vm->usageFeature().state().usageSnapshot.get() });
    const Published<UsageSnapshot> &published = m_vm->usageFeature().state().usageSnapshot;
    published.addListener([snapshots, &published] {
        if (published.get() != snapshots->last) {
            snapshots->last = published.get();
            ++snapshots->changes;
        }
    });

    const auto streamed = [&]() -> std::optional<qsizetype> {
        const auto run = m_vm->runsFeature().state().runs.constFind(midAnswer->runID);
        if (run == m_vm->runsFeature().state().runs.cend() || !run->activeAgentRun)
            return std::nullopt;
        return run->activeAgentRun->finalSummary.size();
    };
    // Most of the answer arrives in pieces while the dashboard is watched.
    const qsizetype before = streamed().value_or(0);
    qsizetype seen = before;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<qsizetype> now = streamed();
            seen = std::max(seen, now.value_or(0));
            return !now || *now >= answer.size() * 3 / 4;
        },
        120s));
    EXPECT_GT(seen - before, answer.size() / 2) << "streamed while watched";
    EXPECT_LE(dashboard->rebuildCount() - rebuilds, snapshots->changes);
    EXPECT_LE(snapshots->changes, 1);
    ASSERT_TRUE(waitForRunsToEnd());
}
