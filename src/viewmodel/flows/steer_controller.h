#pragma once

#include "model/chat_execution_mode.h"
#include "viewmodel/flows/run_flow.h"

#include <QString>
#include <QUuid>

#include <optional>

class Conversation;
class RunActivity;
class Messages;
class Session;
class ConversationContext;
class FollowUpController;
class RunCleanupController;
class RunViewQueries;
class Runs;
class Settings;
class ThreadMetadata;
class WindowPeers;
struct Services;

// Steering the run of the conversation on screen with a text. A run of the `claude` CLI is
// cancelled quietly and the text follows as a new message that resumes the same agent session; a
// run on the Codex CLI takes the text into its live turn (the Codex route's steer) and
// is replaced the same way only when it cannot; a run another window owns is cancelled there and
// followed up from here. GUI thread.
class SteerController
{
public:
    // What a steer works with, handed in by the window.
    struct Context {
        const Settings &settings;
        ThreadMetadata &metadata;
        const ConversationContext &context;
        FollowUpController &followUps;
        RunCleanupController &cleanup;
        const RunViewQueries &queries;
        const WindowPeers &peers;
    };
    SteerController(const RunFlow &flow, const Context &use);

    // The text is trimmed; a blank one changes nothing.
    void steerRun(const QString &text);

private:
    void deliverCodexSteer(const QString &text, const QUuid &runID, const std::optional<QString> &sessionID,
        const std::optional<QString> &projectPath, ChatExecutionMode mode);
    bool steerPeerRun(const QString &text, ChatExecutionMode mode);
    ChatExecutionMode currentExecutionMode() const;
    std::optional<QUuid> currentRunID() const;

    // What it works with, as the window handed it in.
    const RunFlowUses<Context> m_use;
};
