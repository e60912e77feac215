#pragma once

#include "agents/claude/streaming_event.h"
#include "agents/cli/agent_cli_error.h"
#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "model/tool_permission_mode.h"
#include "runs/hosted_route.h"
#include "runs/run_prompt.h"
#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class StreamEventBuffer;

// A run that could not be started or prepared at all (no route for its provider, a launch error).
struct RunLaunchError {
    QString message;
    bool operator==(const RunLaunchError &) const = default;
};

// How a run failed: the error of the runner that ran it, or a launch error.
using RunError = std::variant<AgentCLIError, RunLaunchError>;
// The sentence for the user.
QString localizedDescription(const RunError &error);

// A run's end: its final text, or why it failed.
using RunOutcome = std::expected<QString, RunError>;

// What a send hands the run task, fixed when the run is started.
struct RunTaskInputs {
    AIProvider provider = AIProvider::Claude;
    ToolPermissionMode permissionMode = ToolPermissionMode::Auto;
    bool enableComputerUseMCP = false;
    QString prompt; // the whole prompt, as the agent gets it
    // When given, composed into `prompt` on the run's own thread before the route starts (it reads
    // the selected skills' SKILL.md files, which the GUI thread never does).
    std::optional<RunPrompt::PromptParts> promptParts;
    std::optional<QString> resumeSessionID;
    QString projectPath;
    std::optional<QString> model; // left out when empty
    std::optional<QString> effort; // left out when empty
    QUuid runID;
    std::optional<QString> appendSystemPrompt;
    std::optional<QString> permissionBridgeSessionID;
    // Added to the agent's environment.
    QHash<QString, QString> environmentOverrides;
    // The hosted routes' settings, read from the keychain on the run's own thread before the route
    // starts (the GUI thread never waits for the keychain): the Kimi Code model whose environment
    // is added, and whether the hosted Modal route's credentials are loaded.
    std::optional<ClaudeModelOption> hostedKimiModel;
    bool loadsKimiModalCredentials = false;
    bool reasoningEnabled = false;
    // Filled on the run's thread from the keychain; holds secrets, never logged.
    std::optional<HostedRoute::KimiModalProviderConfiguration> kimiModalConfiguration;
};

// The per-run object the runners call from any thread: it adds the run's composing context (the
// new chat it belongs to, if any) to each event and hands it to the run's event buffer. Touches no
// window state.
class StreamBridge
{
public:
    StreamBridge(std::optional<QUuid> composingContextID, std::shared_ptr<StreamEventBuffer> eventBuffer);

    void enqueue(ClaudeCLIService::StreamingEvent event) const;

    const std::optional<QUuid> &composingContextID() const { return m_composingContextID; }
    const std::shared_ptr<StreamEventBuffer> &eventBuffer() const { return m_eventBuffer; }

private:
    std::optional<QUuid> m_composingContextID;
    std::shared_ptr<StreamEventBuffer> m_eventBuffer;
};

// One way of running a message: the `claude` CLI (Claude, Kimi Code), or the Codex app server
// (Codex, and the hosted Kimi K3 Modal model). run() blocks the calling thread (the run's own)
// until the run has ended and reports every event through the bridge; stop() may come from any
// thread and makes a running run end soon, reported as it ends.
class AgentRunRoute
{
public:
    virtual ~AgentRunRoute() = default;
    virtual RunOutcome run(const RunTaskInputs &inputs, const StreamBridge &bridge) = 0;
    virtual void stop(const QUuid &runID) = 0;
    // Takes the text into the run's live turn (steerID names the steer's user message); false when
    // the route has no live turn that accepts it.
    virtual bool steer(const QUuid &runID, const QString &text, const QString &steerID)
    {
        Q_UNUSED(runID);
        Q_UNUSED(text);
        Q_UNUSED(steerID);
        return false;
    }
};

namespace RunTask {

// The route of a provider: `codex` and `kimiModal` go through the Codex route, the others through
// the Claude route. Null when that route is not wired.
std::shared_ptr<AgentRunRoute> routeFor(AIProvider provider, const std::shared_ptr<AgentRunRoute> &claudeRoute,
    const std::shared_ptr<AgentRunRoute> &codexRoute);

// Starts the run on a thread of its own: the route runs the message; then the run's event buffer
// delivers every event emitted so far on the GUI thread, and only then, unless `task` was
// cancelled meanwhile, `finish` gets the outcome there (while the window of the buffer lives).
void start(std::shared_ptr<AgentRunRoute> route, RunTaskInputs inputs, StreamBridge bridge, TaskHandle task,
    std::function<void(const RunOutcome &outcome)> finish);

} // namespace RunTask
