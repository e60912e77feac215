// A run of a window whose agent starts a subagent, through the real claude against the loopback
// mock: the subagent's card while the run works, its thread under the parent after it.

#include "live_run_support.h"
#include "model/subagent_color_palette.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "writable_state.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

QList<ClaudeThreadSummary> listedThreads(AppViewModel &window)
{
    QList<ClaudeThreadSummary> threads;
    for (const ClaudeThreadFolder &folder : WritableState(window).sidebar.folders.get())
        threads.append(folder.threads);
    return threads;
}

class SubagentLive : public LiveRunWindow
{
protected:
    bool running()
    {
        return !WritableState(*m_vm).activity.activeThreadIDs.get().isEmpty()
            || !WritableState(*m_vm).activity.pendingRunByComposingContext.isEmpty();
    }
};

} // namespace

// The agent starts a subagent: while the run works, a card shows the subagent with a nickname and
// a colour, saved once in thread-metadata.json; after the run the subagent's thread is listed
// under its parent.
TEST_F(SubagentLive, ASubagentShowsAsACardDuringTheRunAndAsAThreadAfterIt)
{
    const QJsonObject script = delegatingScript();
    ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    SubagentController &subagents = m_vm->subagentController();

    send(u"Delegate the survey."_s);
    ASSERT_TRUE(running());
    std::optional<ActiveSubagentInfo> card;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<ActiveSubagentInfo> cards = subagents.activeSubagentCards();
            if (!cards.isEmpty())
                card = cards.first();
            return card.has_value() || !running();
        },
        120s));
    ASSERT_TRUE(card) << "no card while the run worked: " << m_mock->requests().size() << " requests";
    EXPECT_TRUE(running());
    EXPECT_NE(card->displayName, u"Agent"_s);
    EXPECT_TRUE(card->id.contains(u"::subagent::"_s));
    const ThreadMetadataEntry identity = WritableState(*m_vm).metadata.threadMetadata.threads.value(card->id);
    EXPECT_EQ(identity.agentNickname, card->displayName);
    ASSERT_TRUE(identity.agentColorIndex);
    EXPECT_EQ(card->color, subagentColor(*identity.agentColorIndex));
    SerialFileWriter::flushAll();
    EXPECT_EQ(ProductionPorts::threadMetadataFile()->load().threads.value(card->id), identity)
        << "the nickname is not in thread-metadata.json";

    // The thread list is polled while the run works: the subagent's thread is listed before it ends.
    EXPECT_TRUE(waitUntil(
        [&] {
            return !running() || std::ranges::any_of(listedThreads(*m_vm), [&](const ClaudeThreadSummary &thread) {
                return thread.id == card->id;
            });
        },
        120s));
    EXPECT_TRUE(running()) << "the subagent's thread was listed only after the run";

    ASSERT_TRUE(waitForRunsToEnd());
    std::optional<ClaudeThreadSummary> subagent;
    for (const ClaudeThreadSummary &thread : listedThreads(*m_vm)) {
        if (thread.id == card->id)
            subagent = thread;
    }
    ASSERT_TRUE(subagent) << "the subagent's thread is not listed";
    ASSERT_TRUE(subagent->parentSessionID);
    EXPECT_EQ(subagent->kind, ClaudeThreadKind::Subagent);
    EXPECT_TRUE(std::ranges::any_of(listedThreads(*m_vm), [&](const ClaudeThreadSummary &thread) {
        return thread.kind == ClaudeThreadKind::Primary && thread.sessionID == *subagent->parentSessionID;
    })) << "the parent thread is not listed";
    EXPECT_EQ(WritableState(*m_vm).metadata.threadMetadata.threads.value(subagent->id), identity)
        << "the identity is kept once the thread is listed";
}
