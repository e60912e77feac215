// Whole conversations of a window without a view: Send runs the real claude against the loopback
// mock, the answer streams into the run's record, and the run ends completed, failed or cancelled.

#include "git/git_repository_service.h"
#include "live_run_support.h"
#include "platform/preferences.h"
#include "storage/model_picker_lists.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/flows/runs_view_model.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QString transcriptOf(const QString &sessionID)
{
    QDirIterator it(TestEnvironment::scratchHome() + u"/.claude/projects"_s, { sessionID + u".jsonl"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    if (it.hasNext())
        return it.next();
    QDirIterator config(qEnvironmentVariable("CLAUDE_CONFIG_DIR") + u"/projects"_s, { sessionID + u".jsonl"_s },
        QDir::Files, QDirIterator::Subdirectories);
    return config.hasNext() ? config.next() : QString();
}

std::optional<ClaudeThreadSummary> listedThread(AppViewModel &vm, const QString &sessionID)
{
    for (const ClaudeThreadFolder &folder : vm.threadsFeature().state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.sessionID == sessionID)
                return thread;
        }
    }
    return std::nullopt;
}

QStringList commandsOf(const AgentRunRecord &record)
{
    QStringList commands;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (entry.kind == AgentRunLogKind::Command)
            commands.append(entry.text);
    }
    return commands;
}

class SendLive : public LiveRunWindow
{
protected:
    // A new chat stopped mid-answer: its run ends cancelled, and the chat stays listed once and on
    // screen with its session, whether it is still a pending row or a listing found its session on
    // disk while it answered and made it a thread. With listedMidAnswer that listing is made to
    // happen before the stop.
    void stopNewChatMidAnswer(bool listedMidAnswer)
    {
        const NotificationLines notifications;
        ASSERT_NO_FATAL_FAILURE(startWindow({ u"--text"_s, u"A long answer that takes its time to arrive in full."_s,
            u"--chunk"_s, u"3"_s, u"--delay-ms"_s, u"700"_s }));
        const auto run = sendAndWaitMidAnswer(u"Tell me slowly"_s);
        ASSERT_TRUE(run);
        const QString sessionID = run->sessionID;
        const QList<pid_t> claudes = children("claude");
        ASSERT_EQ(claudes.size(), 1) << "one claude child runs";
        const ConversationState &conversation = m_vm->conversationFeature().state();
        if (listedMidAnswer) {
            ASSERT_TRUE(waitUntil([&] { return !transcriptOf(sessionID).isEmpty(); }, std::chrono::seconds(60)));
            m_vm->threadsFeature().reloadSessions();
            // The listing's first, partial list takes the row over; its final list comes after.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return conversation.pendingSidebarThreads.get().isEmpty()
                        && !m_vm->sessionFeature().state().isRefreshing.get();
                },
                std::chrono::seconds(60)))
                << "the listing takes the pending row over";
            ASSERT_FALSE(m_vm->runsFeature().state().runs.isEmpty()) << "while the answer still streams";
        }

        m_vm->runs()->stopFromComposer();
        EXPECT_TRUE(m_vm->runsFeature().state().runs.isEmpty());
        EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Response stopped"_s);
        EXPECT_TRUE(waitUntil([&] { return processGroupIsGone(claudes[0]); }, std::chrono::seconds(30)))
            << "no process of the run's group is left";
        ASSERT_TRUE(waitForRunsToEnd());

        const QList<AgentRunRecord> runs = storedRuns(sessionID);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].status, AgentRunStatus::Cancelled);
        EXPECT_EQ(runs[0].logEntries.last().text, u"Run cancelled by user."_s);
        // The run's end was never reported: no notification, no refresh, no completion.
        EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Response stopped"_s);
        EXPECT_TRUE(NotificationLines::lines().isEmpty());
        EXPECT_TRUE(m_vm->activityFeature().state().unseenCompletedThreadIDs.get().isEmpty());

        // Whether the chat is still a pending row depends on whether a listing met its session on
        // disk before the stop; either way it is listed once and what is shown keeps the session.
        const std::optional<ClaudeThreadSummary> listed = listedThread(*m_vm, sessionID);
        const qsizetype pending = conversation.pendingSidebarThreads.get().size();
        EXPECT_EQ(pending + (listed ? 1 : 0), 1) << "the stopped new chat stays listed, once";
        if (listed) {
            EXPECT_EQ(conversation.selectedThreadID.get(), listed->id) << "its thread is the one shown";
            EXPECT_FALSE(conversation.isComposingNewThread.get());
        } else {
            EXPECT_EQ(m_vm->conversationContext().currentSessionID(), sessionID) << "and keeps its session";
        }
        EXPECT_TRUE(std::ranges::any_of(m_vm->messagesFeature().list(), [](const ChatMessage &message) {
            return message.role == ChatMessage::Role::User && message.text == u"Tell me slowly"_s;
        })) << "its conversation stays on screen";
        if (listedMidAnswer) {
            EXPECT_TRUE(listed) << "a chat the listing took over stays its thread";
        }
    }
};

} // namespace

TEST_F(SendLive, NewChatAnswersIsListedAndTheNextSendResumesItsSession)
{
    const NotificationLines notifications;
    ASSERT_NO_FATAL_FAILURE(startWindow({ u"--text"_s, u"PONG"_s, u"--chunk"_s, u"2"_s }));
    send(u"Reply with PONG"_s);
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Running Claude CLI..."_s);
    EXPECT_EQ(m_vm->messagesFeature().list().size(), 2) << "the user's message and the run's card at once";
    EXPECT_EQ(ModelPickerLists::parseIDList(Preferences::instance().value(Preferences::modelPickerRecents)),
        QStringList{ m_vm->settingsFeature().state().selectedModelID.get() })
        << "a send that shows the user's message makes its model the newest recent";
    ASSERT_TRUE(waitForRunsToEnd());

    // The run's record is saved under the session the CLI reported, completed with the answer.
    const QString sessionID
        = m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID;
    ASSERT_FALSE(sessionID.isEmpty()) << "the new chat's thread is selected";
    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Completed);
    EXPECT_EQ(runs[0].finalSummary, u"PONG"_s);
    EXPECT_FALSE(transcriptOf(sessionID).isEmpty()) << "the CLI's session file is in its config folder";

    // The chat became its thread: listed, selected, no longer a draft.
    const std::optional<ClaudeThreadSummary> thread = listedThread(*m_vm, sessionID);
    ASSERT_TRUE(thread);
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThreadID.get(), thread->id);
    EXPECT_FALSE(m_vm->conversationFeature().state().isComposingNewThread.get());
    EXPECT_TRUE(m_vm->conversationFeature().state().pendingSidebarThreads.get().isEmpty());
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Ready"_s);
    EXPECT_EQ(NotificationLines::lines().size(), 1) << NotificationLines::lines().join(u" | "_s).toStdString();

    // The thread's next message continues the same session.
    send(u"Reply with PONG once more"_s);
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<AgentRunRecord> both = storedRuns(sessionID);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].status, AgentRunStatus::Completed);
    EXPECT_TRUE(commandsOf(both[1]).join(u'\n').contains(u"'--resume' '"_s + sessionID + u"'"_s));
    EXPECT_EQ(m_vm->conversationFeature().state().selectedThreadID.get(), thread->id);
}

TEST_F(SendLive, StopEndsTheRunsProcessGroupAndClosesTheRecordAsCancelled)
{
    stopNewChatMidAnswer(false);
}

TEST_F(SendLive, ANewChatListedMidAnswerAndStoppedStaysItsThread)
{
    stopNewChatMidAnswer(true);
}

TEST_F(SendLive, WithoutCredentialsTheRunAsksToSignIn)
{
    ASSERT_NO_FATAL_FAILURE(startWindow({}, Credentials::Absent));
    send(u"Reply with PONG"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const std::optional<ProviderAuthChallenge> &challenge = m_vm->sessionFeature().state().providerAuthChallenge.get();
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->provider, AIProvider::Claude);
    EXPECT_EQ(challenge->origin, ProviderAuthChallenge::Origin::Send);
    EXPECT_TRUE(challenge->detail.contains(u"Not logged in"_s)) << challenge->detail.toStdString();
    EXPECT_EQ(challenge->pendingPrompt, u"Reply with PONG"_s);
    EXPECT_TRUE(m_vm->sessionFeature().state().providersNeedingAuth.get().contains(AIProvider::Claude));
    const QList<ChatMessage> &messages = m_vm->messagesFeature().list();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().role, ChatMessage::Role::System);
    EXPECT_TRUE(messages.last().text.startsWith(
        u"Claude sign-in expired. Sign back in to keep going in this thread.\n\n"_s + challenge->detail));
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Claude sign-in required"_s);
}

// An API that cannot be reached fails the run, and its error is told once in the thread: the CLI
// writes it as the run's answer, and no notice repeats it below the card.
TEST_F(SendLive, AnUnreachableApiIsToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWindow({}));
    m_mock->stop();
    send(u"Reply with PONG"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    QStringList shown;
    const AgentRunRecord *card = nullptr;
    for (const ChatMessage &message : m_vm->messagesFeature().list()) {
        if (const AgentRunRecord *run = message.agentRun())
            card = run;
        shown.append(rawValue(message.role) + u": "_s + (message.agentRun() ? card->finalSummary : message.text));
    }
    const QString all = shown.join(u"\n"_s);
    ASSERT_TRUE(card) << all.toStdString();
    EXPECT_EQ(card->status, AgentRunStatus::Failed);
    EXPECT_TRUE(card->finalSummary.startsWith(u"API Error: Connection refused"_s)) << all.toStdString();
    EXPECT_EQ(all.count(u"ECONNREFUSED"_s), 1) << all.toStdString();
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Claude command failed"_s);
}

TEST_F(SendLive, AnEditInAGitRepositoryIsCountedAndItsSnapshotRestoresTheFile)
{
    // The agent reads notes.txt, then rewrites it.
    const QString script = TestEnvironment::scratchHome() + u"/edit-script.json"_s;
    {
        const QJsonObject read{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Read"_s },
            { u"input"_s, QJsonObject{ { u"file_path"_s, u"{cwd}/notes.txt"_s } } } };
        const QJsonObject write{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Write"_s },
            { u"input"_s,
                QJsonObject{
                    { u"file_path"_s, u"{cwd}/notes.txt"_s }, { u"content"_s, u"alpha\ngamma\ndelta\n"_s } } } };
        const QJsonObject done{ { u"type"_s, u"text"_s }, { u"text"_s, u"Rewrote the notes."_s } };
        const QJsonArray replies{ QJsonObject{ { u"content"_s, QJsonArray{ read } } },
            // The CLI writes as soon as the message ends, maybe before the window sees the Write:
            // the snapshot comes from what the CLI reports it read before writing.
            QJsonObject{ { u"content"_s, QJsonArray{ write } } }, QJsonObject{ { u"content"_s, QJsonArray{ done } } } };
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{ { u"replies"_s, replies } }).toJson());
    }
    ASSERT_NO_FATAL_FAILURE(startWindow({ u"--scenario"_s, u"script"_s, u"--script"_s, script }));
    const QString notes = m_project + u"/notes.txt"_s;
    const QByteArray original = "alpha\nbeta\n";
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    for (const QStringList &arguments : { QStringList{ u"init"_s, u"-q"_s },
             QStringList{ u"-c"_s, u"user.email=t@example.invalid"_s, u"-c"_s, u"user.name=T"_s, u"add"_s, u"."_s },
             QStringList{ u"-c"_s, u"user.email=t@example.invalid"_s, u"-c"_s, u"user.name=T"_s, u"commit"_s, u"-qm"_s,
                 u"notes"_s } }) {
        const auto result = GitRepositoryService::runGit(QStringList{ u"-C"_s, m_project } + arguments);
        ASSERT_TRUE(result && result->exitStatus == 0);
    }
    m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::Auto);
    send(u"Rewrite the notes"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    QFile edited(notes);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    ASSERT_EQ(edited.readAll(), "alpha\ngamma\ndelta\n") << "the agent wrote the file";
    edited.close();
    const QString sessionID
        = m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<AgentRunRecord> runs = storedRuns(sessionID);
            return runs.size() == 1 && runs[0].diffFinalRef;
        },
        std::chrono::seconds(60)))
        << "the final ref of the working tree reaches the saved record";
    const AgentRunRecord record = storedRuns(sessionID).first();
    EXPECT_EQ(record.status, AgentRunStatus::Completed);
    ASSERT_EQ(record.editedFiles.size(), 1);
    EXPECT_EQ(record.editedFiles[0].path, notes);
    EXPECT_EQ(record.editedFiles[0].additions, 2);
    EXPECT_EQ(record.editedFiles[0].deletions, 1);
    EXPECT_EQ(record.fileSummary, (AgentRunSummary{ 1, 2, 1 }));
    EXPECT_TRUE(record.diffBaselineRef);
    EXPECT_NE(record.diffBaselineRef, record.diffFinalRef);

    // The snapshot saved with the run puts the file back as it was.
    ASSERT_TRUE(record.persistedPreEditSnapshotsByPath && record.persistedPreEditSnapshotsByPath->contains(notes));
    const FileUndoSnapshot snapshot = record.persistedPreEditSnapshotsByPath->value(notes);
    ASSERT_TRUE(snapshot.exists && snapshot.text);
    QFile restored(notes);
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly | QIODevice::Truncate)) << restored.errorString().toStdString();
    restored.write(snapshot.text->toUtf8());
    restored.close();
    const auto diff = GitRepositoryService::runGit({ u"-C"_s, m_project, u"diff"_s, u"--stat"_s });
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->output.trimmed(), QString()) << "the tracked files are as they were before the run";
}

namespace {

enum class Ending { Completed, Failed, Stopped };

class SendLiveListedMidRun : public SendLive, public testing::WithParamInterface<Ending>
{
};

} // namespace

// The thread list is polled while a run works, so a new chat's session is listed, and the chat
// handed to its thread, before the run ends. Each ending is then judged against that thread.
TEST_P(SendLiveListedMidRun, ANewChatListedWhileItRunsEndsAsItsThread)
{
    const Ending ending = GetParam();
    // The first reply is held past a few polls of the thread list.
    QJsonObject first = ending == Ending::Failed ? QJsonObject{ { u"content"_s,
                            QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Read"_s },
                                { u"input"_s, QJsonObject{ { u"file_path"_s, u"{cwd}/notes.txt"_s } } } } } } }
                                                 : textReply(u"PONG"_s);
    first.insert(u"hold_ms"_s, ending == Ending::Stopped ? 60000 : 10000);
    const QJsonObject rejected{ { u"error"_s,
        QJsonObject{ { u"status"_s, 400 }, { u"type"_s, u"invalid_request_error"_s },
            { u"message"_s, u"The mock rejects this request"_s } } } };
    const QString script = TestEnvironment::scratchHome() + u"/held-script.json"_s;
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{ { u"replies"_s, QJsonArray{ first, rejected } } }).toJson());
    }
    const NotificationLines notifications;
    ASSERT_NO_FATAL_FAILURE(startWindow({ u"--scenario"_s, u"script"_s, u"--script"_s, script }));
    const ConversationState &conversation = m_vm->conversationFeature().state();
    {
        QFile notes(m_project + u"/notes.txt"_s);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("alpha\n");
    }
    send(u"Reply with PONG"_s);
    ASSERT_EQ(m_vm->runsFeature().state().runs.size(), 1);
    const QUuid runID = m_vm->runsFeature().state().runs.cbegin().key();

    ASSERT_TRUE(waitUntil(
        [&] {
            return m_vm->activityFeature().state().placeOfRun.value(runID).threadID
                || !m_vm->runsFeature().state().runs.contains(runID);
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(m_vm->activityFeature().state().placeOfRun.value(runID).threadID)
        << "the running chat's session was not listed";
    const QString threadID = *m_vm->activityFeature().state().placeOfRun.value(runID).threadID;
    const QString sessionID = m_vm->runsFeature().state().runs[runID].pendingRunSessionID.value_or(QString());
    EXPECT_EQ(conversation.selectedThreadID.get(), threadID);
    EXPECT_FALSE(conversation.isComposingNewThread.get());
    EXPECT_TRUE(m_vm->conversationFeature().state().pendingSidebarThreads.get().isEmpty())
        << "the chat's row became the thread's";

    if (ending == Ending::Stopped)
        m_vm->runs()->stopFromComposer();
    ASSERT_TRUE(waitForRunsToEnd());

    const QList<AgentRunRecord> records = storedRuns(sessionID);
    ASSERT_EQ(records.size(), 1);
    const QList<ChatMessage> &messages = m_vm->messagesFeature().list();
    ASSERT_FALSE(messages.isEmpty());
    switch (ending) {
    case Ending::Completed:
        EXPECT_EQ(records[0].status, AgentRunStatus::Completed);
        EXPECT_EQ(records[0].finalSummary, u"PONG"_s);
        // The completion's notification is posted after the run has ended.
        EXPECT_TRUE(waitUntil([] { return !NotificationLines::lines().isEmpty(); }));
        EXPECT_EQ(NotificationLines::lines().size(), 1);
        EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Ready"_s);
        break;
    case Ending::Failed:
        EXPECT_EQ(records[0].status, AgentRunStatus::Failed);
        // The CLI writes the API's error as the run's answer: the card tells it, and no notice
        // below it says it again.
        ASSERT_TRUE(messages.last().agentRun());
        EXPECT_TRUE(messages.last().agentRun()->finalSummary.contains(u"The mock rejects this request"_s))
            << messages.last().agentRun()->finalSummary.toStdString();
        EXPECT_NE(messages.last().role, ChatMessage::Role::System);
        EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Claude command failed"_s);
        break;
    case Ending::Stopped:
        EXPECT_EQ(records[0].status, AgentRunStatus::Cancelled);
        EXPECT_EQ(records[0].logEntries.last().text, u"Run cancelled by user."_s);
        EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Response stopped"_s);
        break;
    }
    // The thread stays on screen, and nothing of the chat it came from is left behind.
    EXPECT_EQ(conversation.selectedThreadID.get(), threadID);
    EXPECT_FALSE(conversation.isComposingNewThread.get());
    EXPECT_TRUE(conversation.composingMessagesByContext.isEmpty());
    EXPECT_TRUE(conversation.sessionIDByComposingContext.isEmpty());
    EXPECT_TRUE(m_vm->conversationFeature().state().pendingSidebarThreads.get().isEmpty());
    EXPECT_TRUE(m_vm->activityFeature().state().activeThreadIDs.get().isEmpty());
    EXPECT_FALSE(m_vm->threadsFeature().isPolling()) << "polling ends with the last run";
}

namespace {

std::string endingName(const testing::TestParamInfo<Ending> &info)
{
    switch (info.param) {
    case Ending::Completed:
        return "Completed";
    case Ending::Failed:
        return "Failed";
    case Ending::Stopped:
        return "Stopped";
    }
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Endings, SendLiveListedMidRun, testing::Values(Ending::Completed, Ending::Failed, Ending::Stopped), endingName);
