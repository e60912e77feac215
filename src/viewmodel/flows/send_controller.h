#pragma once

#include "model/ai_provider.h"
#include "model/claude_effort.h"
#include "model/claude_model_option.h"
#include "model/claude_thread_summary.h"
#include "model/send_message_request.h"
#include "model/tool_permission_mode.h"
#include "runs/run_prompt.h"
#include "viewmodel/conversation/conversation_state.h"
#include "viewmodel/flows/run_flow.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AuthController;
class Threads;
class Conversation;
class RunActivity;
class Messages;
class Session;
class ConversationContext;
class RunDiffController;
class RunFinishController;
class Requests;
class Runs;
class Settings;
class StreamEventBuffer;
class ThreadMetadata;
struct Services;
class TranscriptSyncController;

// The road of one message into a run: sendMessage, which every new run goes through (the
// composer, follow-ups, deferred sends). A send is refused, deferred while its thread loads, or
// accepted: then it resolves the thread or new chat, provider, model, effort, permission mode,
// session and folder, assembles the prompt, registers the run with the runs, shows the user's
// message and the run's card at once, and starts the run task with a fresh event buffer. It never
// waits. Also the deferred send. What becomes of a send that the composer must know (a refusal,
// the composer's content taken) it says through its signals; it never calls the composer. GUI
// thread.
class SendController : public QObject
{
    Q_OBJECT

public:
    // What a send works with, handed in by the window.
    struct Context {
        Requests &requests;
        TranscriptSyncController &transcripts;
        Threads &threads;
        Settings &settings;
        ThreadMetadata &metadata;
        RunDiffController &diffs;
        RunFinishController &finish;
        const ConversationContext &context;
        AuthController &auth;
    };
    SendController(const RunFlow &flow, const Context &use);

    // The status line while a run of the provider works.
    static QString runningStatus(AIProvider provider);

    void sendMessage(const SendMessageRequest &request);

    // Runs the send stored while `threadID` loaded, when that thread is selected and loaded now.
    void performDeferredThreadSend(const QString &threadID);
    // The conversation on screen changed: a deferred send of another thread is dropped.
    void dropDeferredSendOfOtherThread();

    // A run of this window works in the conversation on screen, or another window runs the
    // selected thread.
    bool hasActiveRunInCurrentContext() const;

Q_SIGNALS:
    // A send was refused before it started a run; the reason is for the composer to show.
    void refused(const QString &reason);
    // A send of the composer's content started its run: what it took leaves the composer.
    void composerInputTaken(
        const std::optional<QString> &submittedText, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs);

private:
    // A send resolved into a run: where it goes, with what model, effort, mode, session and prompt.
    struct SendPlan {
        SendMessageRequest request;
        QUuid runID; // made once the send is accepted, with its start
        QDateTime startedAt;
        std::optional<ClaudeThreadSummary> target; // the thread; none for a new chat
        std::optional<QUuid> composingContextID; // the new chat sent from
        bool targetSelected = false;
        bool startsNewThread = false;
        std::optional<QString> sessionID;
        QString projectPath;
        ClaudeModelOption option;
        AIProvider provider = AIProvider::Claude;
        bool handoff = false; // the thread's provider is another: its transcript goes with the prompt
        ClaudeEffort effort = ClaudeEffort::Medium;
        bool reasoningEnabled = false;
        std::optional<QString> effortArgument;
        ToolPermissionMode permissionMode = ToolPermissionMode::Auto;
        bool computerUse = false;
        std::optional<QString> relayTarget; // the subagent a relay run's message goes to
        RunPrompt::PromptParts prompt;
        std::optional<QString> bridgeSessionID;
    };

    // The steps of a send, in their order.
    // Refused without a word (not signed in, no text), or kept while the selected thread loads.
    bool refusesOrDefers(const SendMessageRequest &request);
    // Where and how the send runs; none (with the status saying why, where it says anything) when
    // it starts no run.
    std::optional<SendPlan> planSend(const SendMessageRequest &request);
    // The model and provider of the send: the selected model, unless the send goes into a thread of
    // another provider that the user did not pick it for, which stays with the thread's own agent.
    // False (the status saying why and the agent's sign-in offered) when that agent has no model
    // to run with.
    bool chooseModel(SendPlan &plan);
    void choosePromptAndModes(SendPlan &plan) const;
    // The run's place (thread or new chat, its sidebar row, a hand-off) and its entry in the runs.
    void registerRun(const SendPlan &plan);
    void showUserMessage(const SendPlan &plan);
    // The run's live record and its card; the run's event buffer.
    std::shared_ptr<StreamEventBuffer> beginRecord(const SendPlan &plan);
    void startTask(const SendPlan &plan, std::shared_ptr<StreamEventBuffer> eventBuffer);

    // The thread of the session when one is given, else the selected one.
    std::optional<ClaudeThreadSummary> threadSummaryForSend(const std::optional<QString> &sessionID) const;
    // The listed thread of selectedThreadID, else selectedThread.
    std::optional<ClaudeThreadSummary> selectedThreadSummary() const;
    // The thread is the selected one (no thread and no selection count as equal).
    bool isThreadSelected(const std::optional<ClaudeThreadSummary> &thread) const;
    bool isSelectedModelReasoningEnabled() const;
    QList<ChatMessage> threadMessages(const ClaudeThreadSummary &thread) const;
    bool threadUsedComputerUseSkill(const ClaudeThreadSummary &thread) const;

    // A send that waits for its thread to finish loading.
    struct DeferredThreadSend {
        QString targetThreadID;
        SendMessageRequest request;
    };

    // What it works with, as the window handed it in.
    const RunFlowUses<Context> m_use;
    // Dropped when the conversation on screen is no longer its thread.
    std::optional<DeferredThreadSend> m_deferredThreadSend;
};
