// A run of a window whose agent starts a subagent, through the real claude against the loopback
// mock: the subagent's card while the run works, its thread under the parent after it.

#include "live_run_support.h"
#include "model/subagent_color_palette.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

QList<ClaudeThreadSummary> listedThreads(AppViewModel &window)
{
    QList<ClaudeThreadSummary> threads;
    for (const ClaudeThreadFolder &folder : window.threadsFeature().state().folders.get())
        threads.append(folder.threads);
    return threads;
}

class SubagentLive : public LiveRunWindow
{
protected:
    bool running()
    {
        return !m_vm->activityFeature().state().activeThreadIDs.get().isEmpty()
            || !m_vm->activityFeature().state().pendingRunByComposingContext.isEmpty();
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
    const ThreadMetadataEntry identity = m_vm->metadataFeature().state().threadMetadata.threads.value(card->id);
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
    EXPECT_EQ(m_vm->metadataFeature().state().threadMetadata.threads.value(subagent->id), identity)
        << "the identity is kept once the thread is listed";
}

// A message sent into a subagent thread stays on screen through the reloads of the subagent's
// transcript that do not hold it yet, and once the transcript writes it, the transcript's copy
// takes its place with the labels it was sent with.
TEST_F(SubagentLive, AMessageSentIntoASubagentThreadOutlivesTheReloads)
{
    QJsonObject script = delegatingScript();
    QJsonArray prompts = script.value(u"prompts"_s).toArray();
    // The relayed message is held until the test stops the run.
    QJsonObject held = textReply(u"Relayed."_s);
    held.insert(u"hold_ms"_s, 120000);
    prompts.prepend(QJsonObject{ { u"contains"_s, u"RELAY-TEXT"_s }, { u"replies"_s, QJsonArray{ held } } });
    script.insert(u"prompts"_s, prompts);
    ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true }));
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    send(u"Delegate the survey."_s);
    ASSERT_TRUE(waitForRunsToEnd());
    std::optional<ClaudeThreadSummary> subagent;
    for (const ClaudeThreadSummary &thread : listedThreads(*m_vm)) {
        if (thread.kind == ClaudeThreadKind::Subagent)
            subagent = thread;
    }
    ASSERT_TRUE(subagent);
    m_vm->threadsFeature().selectThread(subagent->id);
    ASSERT_TRUE(waitUntil([&] { return !m_vm->conversationFeature().state().loadingThreadID.get(); }, 60s));
    const QString text = u"RELAY-TEXT look at the drafts too"_s;
    send(text);
    ASSERT_EQ(m_vm->runsFeature().state().runs.size(), 1);
    const QUuid runID = m_vm->runsFeature().state().runs.cbegin().key();
    ASSERT_TRUE(m_vm->runsFeature().state().runs[runID].optimisticUserMessage);
    const ChatMessage sent = *m_vm->runsFeature().state().runs[runID].optimisticUserMessage;
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::ranges::any_of(m_mock->requestBodies(),
                [](const QJsonObject &body) { return QJsonDocument(body).toJson().contains("RELAY-TEXT"); });
        },
        120s));

    const auto liveWatch = [&]() -> const LiveTranscriptWatch * {
        const auto watch = m_vm->transcriptSyncController().state().liveWatchByRunID.constFind(runID);
        return watch == m_vm->transcriptSyncController().state().liveWatchByRunID.cend() ? nullptr : &*watch;
    };
    ASSERT_TRUE(liveWatch()) << "no live watch";
    // A forced reload of the subagent's transcript, once no other is under way.
    const auto reloadNow = [&] {
        const auto idle = [&] {
            const LiveTranscriptWatch *watch = liveWatch();
            return !watch || (!watch->refreshInFlight && !watch->refreshPending);
        };
        if (!waitUntil(idle, 60s))
            return false;
        m_vm->transcriptSyncController().handleLiveTranscriptRefresh(runID, true);
        return waitUntil(idle, 60s);
    };
    const auto userCopies = [&] {
        QList<ChatMessage> copies;
        for (const ChatMessage &message : m_vm->messagesFeature().list()) {
            if (message.role == ChatMessage::Role::User && message.text.trimmed() == text)
                copies.append(message);
        }
        return copies;
    };
    ASSERT_TRUE(reloadNow());
    ASSERT_EQ(userCopies().size(), 1) << "the sent message is gone after a reload";
    EXPECT_EQ(userCopies().first().id, sent.id);

    // The subagent writes the message: its line follows the transcript's last user line.
    QFile transcript(subagent->transcriptPath);
    ASSERT_TRUE(transcript.open(QIODevice::ReadWrite | QIODevice::Append));
    QJsonObject line;
    QString parent;
    {
        QFile reading(subagent->transcriptPath);
        ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
        for (const QByteArray &raw : reading.readAll().split('\n')) {
            const QJsonObject record = QJsonDocument::fromJson(raw).object();
            if (record.value(u"type"_s).toString() == u"user"_s)
                line = record;
            if (record.contains(u"uuid"_s))
                parent = record.value(u"uuid"_s).toString();
        }
    }
    ASSERT_FALSE(line.isEmpty());
    line.insert(u"uuid"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    line.insert(u"parentUuid"_s, parent);
    line.insert(u"timestamp"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(u"message"_s, QJsonObject{ { u"role"_s, u"user"_s }, { u"content"_s, text } });
    transcript.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    transcript.close();

    ASSERT_TRUE(reloadNow());
    const QList<ChatMessage> copies = userCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.first().id, sent.id) << "the transcript's copy is shown";
    EXPECT_EQ(copies.first().modelLabel, sent.modelLabel);
    EXPECT_EQ(copies.first().reasoningEffort, sent.reasoningEffort);
    EXPECT_FALSE(m_vm->runsFeature().state().runs[runID].optimisticUserMessage);

    m_vm->runCleanupController().cancelRun(runID, true);
    ASSERT_TRUE(waitForRunsToEnd());
}
