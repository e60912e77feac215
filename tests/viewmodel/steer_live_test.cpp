// Runs of a window that are steered, through the real claude against the
// loopback mock.

#include "live_run_support.h"
#include "qt_test_printers.h"
#include "viewmodel/run_views/conversation_context.h"
#include "writable_state.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

bool showsText(const QList<ChatMessage> &messages, const QString &text)
{
    return std::ranges::any_of(messages, [&](const ChatMessage &message) { return message.text.contains(text); });
}

class SteerLive : public LiveRunWindow
{
protected:
    void startScripted(const QJsonObject &script)
    {
        startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true });
        m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    }

    bool running() const
    {
        return !WritableState(*m_vm).activity.activeThreadIDs.get().isEmpty()
            || !WritableState(*m_vm).activity.pendingRunByComposingContext.isEmpty();
    }
};

} // namespace

// A steer while the mock holds the answer: the run ends quietly, and the steer text goes to the
// same session, whose next request carries the earlier turn and the steer.
TEST_F(SteerLive, ASteerCancelsQuietlyAndResumesTheSameSession)
{
    const QJsonObject script{ { u"replies"_s, QJsonArray{ textReply(u"Fallback."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"STEER-TEXT"_s },
                            { u"replies"_s, QJsonArray{ textReply(u"Steered answer."_s) } } },
                QJsonObject{ { u"contains"_s, u"FIRST-QUESTION"_s },
                    { u"replies"_s, QJsonArray{ textReply(u"Too late."_s, 60000) } } } } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(script));
    WritableState state(*m_vm);

    send(u"FIRST-QUESTION about the notes"_s);
    ASSERT_EQ(state.runs.runs.size(), 1);
    const QUuid firstRun = state.runs.runs.cbegin().key();
    std::optional<QString> session;
    // The CLI reports its session, then waits for the held answer.
    ASSERT_TRUE(waitUntil(
        [&] {
            session = m_vm->conversationContext().sessionIDForRun(firstRun);
            return session && !m_mock->requestBodies().isEmpty();
        },
        120s));

    m_vm->runCommands().steerRun(u"  STEER-TEXT keep it short \n"_s);
    EXPECT_EQ(state.session.statusText.get(), u"Steering Claude\u2026"_s);
    EXPECT_FALSE(state.runs.runs.contains(firstRun));
    ASSERT_TRUE(waitUntil([&] { return showsText(state.messages.list(), u"Steered answer."_s); }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_FALSE(showsText(state.messages.list(), u"Run cancelled by user."_s));

    // Both runs belong to the one session: the first ended cancelled without the loud notice.
    const QList<AgentRunRecord> runs = storedRuns(*session);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].runID.compare(firstRun.toString(QUuid::WithoutBraces), Qt::CaseInsensitive), 0);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Cancelled);
    for (const AgentRunLogEntry &entry : runs[0].logEntries)
        EXPECT_NE(entry.text, u"Run cancelled by user."_s);
    EXPECT_EQ(runs[1].status, AgentRunStatus::Completed);
    EXPECT_EQ(state.conversation.selectedThread.get().value_or(ClaudeThreadSummary()).sessionID, *session);

    // The mock's last request carried the first question and the steer.
    const QString last = QString::fromUtf8(QJsonDocument(m_mock->requestBodies().last()).toJson());
    EXPECT_TRUE(last.contains(u"FIRST-QUESTION"_s));
    EXPECT_TRUE(last.contains(u"STEER-TEXT keep it short"_s));
}
