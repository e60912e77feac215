#pragma once

#include "model/ai_provider.h"
#include "model/conversation_target.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/flows/run_flow.h"
#include "viewmodel/services/run_task.h"

#include <QString>
#include <QUuid>

#include <optional>

class AccountSwitchController;
class Conversation;
class RunActivity;
class SoundRequests;
class Messages;
class Session;
class PostRunRefresh;
class RunCleanupController;
class RunDiffController;
class Runs;
class AuthController;
class ConversationContext;
struct Services;
class Requests;
class Threads;

// What a run's end needs to know of its send.
struct RunCompletion {
    QUuid runID;
    std::optional<QString> threadID; // the thread it was sent into; none for a new chat
    std::optional<QUuid> composingContextID; // the new chat it was sent from
    QString projectPath;
    bool startedWhileComposingNewThread = false;
    std::optional<QString> pendingPrompt; // offered again after a sign-in or an account switch
    ToolPermissionMode permissionMode = ToolPermissionMode::Auto;
    AIProvider provider = AIProvider::Claude;
};

// The end of a run, after every event it streamed was applied: the record finished as completed
// or failed, a failure explained in the conversation and the status line, a sign-in problem
// raising the provider's challenge, a plan-mode run moving on to its plan, a request to approve
// what the agent asked for in text, the chime and one notification of the answer, the thread
// marked completed, the run cleaned up, the thread list refreshed and, after a usage limit, the
// account switched. A cancelled run never gets here. GUI thread.
class RunFinishController
{
public:
    // What a run's completion works with, handed in by the window.
    struct Context {
        const Threads &threads;
        SoundRequests &sounds;
        Requests &requests;
        AuthController &auth;
        RunDiffController &diffs;
        RunCleanupController &cleanup;
        PostRunRefresh &refresh;
        const ConversationContext &context;
        AccountSwitchController &accounts;
    };
    RunFinishController(const RunFlow &flow, const Context &use);

    void finishRun(const RunCompletion &completion, const RunOutcome &outcome);

    // Completion checks.
    bool isUsageLimitedRun(const QUuid &runID, const RunOutcome &outcome);
    static std::optional<QString> signInExpiredMessage(AIProvider provider, const RunError &error);
    bool handoffProducedNewSession(const QUuid &runID, const std::optional<QString> &sessionID) const;
    QString completionNotificationTitle(const std::optional<QString> &threadID, const std::optional<QString> &sessionID,
        const std::optional<QUuid> &composingContextID) const;
    void postCompletionNotification(
        const QString &threadKey, const QString &title, const QString &identity, const QString &text);

    // A run without the permission bridge that ended saying it needs approval (ask and auto
    // modes): a request the user can allow, which sends the prompt again. True when registered.
    bool registerLegacyPermissionRetry(const QString &finalText, const QString &prompt, ToolPermissionMode mode,
        const QUuid &runID, const std::optional<QString> &sessionID);
    std::optional<QString> lastCommandFromRunLog(const QUuid &runID) const;
    std::optional<QString> lastToolCallCommand() const;

private:
    RunCompletion currentCompletion(const RunCompletion &started) const;
    void switchAccountIfLimited(bool limited, const RunCompletion &completion);
    void finishFailedRun(const RunCompletion &completion, const RunError &error, bool limited, bool onScreen,
        const std::optional<QString> &sessionID, bool nativeBridge);
    void settleHandoff(const RunCompletion &completion, const std::optional<QString> &sessionID,
        const std::optional<QString> &completedThreadID);

    // What it works with, as the window handed it in.
    const RunFlowUses<Context> m_use;
};
