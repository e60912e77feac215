#pragma once

#include "agents/claude/claude_cli_location.h"
#include "agents/cli/agent_cli_error.h"
#include "json/claude/claude_tool_use.h"
#include "model/tool_permission_mode.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

// The options every chat command line of `claude` ends with (extra folder, MCP configuration,
// permission-prompt tool, appended system prompt, permission mode, effort, model), the temporary
// MCP configuration file that names our permission bridge and the computer-use server, and the
// two probes that learn once per process what the installed CLI accepts.
namespace ClaudeCLIService {

inline constexpr QLatin1StringView permissionBridgeServerName("corvane_permissions");
inline constexpr QLatin1StringView computerUseServerName = ClaudeRecords::computerUseServerName;
inline constexpr QLatin1StringView permissionPromptToolName("mcp__corvane_permissions__approval_prompt");
inline constexpr QLatin1StringView permissionBridgeFlag("--corvane-permission-bridge");
inline constexpr QLatin1StringView permissionBridgeSessionVariable("CORVANE_PERMISSION_BRIDGE_SESSION_ID");

// What the options of one command are built from.
struct RunOptionInputs {
    std::optional<QString> model;
    std::optional<QString> effort;
    ToolPermissionMode permissionMode = ToolPermissionMode::Ask;
    // The run asks for the computer-use server; it gets it only with the user's consent.
    bool enableComputerUseMCP = false;
    std::optional<QString> appendSystemPrompt;
    // The permission-bridge session the application listens on; streaming runs only.
    std::optional<QString> permissionBridgeSessionID;

    bool operator==(const RunOptionInputs &) const = default;
};

// Steps to take once the command they belong to has ended (removing its MCP configuration file),
// run in the order they were added. Whatever has not run when the action is destroyed runs then,
// so an early return cannot leave a file behind.
class CleanupAction
{
public:
    CleanupAction() = default;
    CleanupAction(CleanupAction &&other) noexcept;
    CleanupAction &operator=(CleanupAction &&other) noexcept;
    CleanupAction(const CleanupAction &) = delete;
    CleanupAction &operator=(const CleanupAction &) = delete;
    ~CleanupAction();

    void add(std::function<void()> step);
    // Runs every step once; a second call does nothing.
    void run();
    bool isEmpty() const { return m_steps.isEmpty(); }

private:
    QList<std::function<void()>> m_steps;
};

struct BuiltOptions {
    QStringList arguments;
    CleanupAction cleanup;
};

// One server of the MCP configuration file.
struct MCPServerEntry {
    QString name;
    QJsonObject entry;

    bool operator==(const MCPServerEntry &) const = default;
};

// Appends the options of a streaming run to `arguments`: "--add-dir /" for full access, the MCP
// configuration (the bridge for ask and auto when a session id is given, the computer-use server
// when asked for and available) with "--permission-prompt-tool" when the bridge is in it,
// "--append-system-prompt" when not blank, "--permission-mode", "--dangerously-skip-permissions"
// for full access, "--effort" (as the installed CLI accepts it, see effortArgument) and "--model".
// Fails when the bridge session id is blank, our executable is not found, or the configuration
// file cannot be written. `executable` is the `claude` the options are for (its probes decide the
// permission mode and effort values).
std::expected<BuiltOptions, AgentCLIError> buildRunOptionArguments(
    const QString &executable, const RunOptionInputs &inputs, QStringList arguments);

// The same for a one-shot command, without the bridge (its session id is ignored). Never fails:
// when the configuration file cannot be written, `arguments` come back unchanged with nothing to
// clean up.
BuiltOptions buildOneShotOptionArguments(
    const QString &executable, const RunOptionInputs &inputs, QStringList arguments);

// "default", "auto" (or "acceptEdits" when the installed CLI lists no "auto" mode),
// "bypassPermissions", "plan".
QString permissionModeArgument(ToolPermissionMode mode, const QString &executable);

// Why `claude` cannot run in this mode here, as the user reads it; none when it can. The CLI refuses
// to skip its permission checks (Full access) for root unless IS_SANDBOX=1 says it runs in a
// sandbox; `isRoot` and `isSandbox` are this process's, which the CLI inherits.
std::optional<QString> unavailableModeText(ToolPermissionMode mode, bool isRoot, bool isSandbox);
// The same for this process.
std::optional<QString> unavailableModeText(ToolPermissionMode mode);

// The value given with "--effort": the effort itself when the CLI's help lists it (or lists no
// levels), else the nearest level it lists (the highest one below, or the lowest above). None
// when the effort is no level at all and the CLI lists its levels: the option is then left out,
// as the CLI would ignore the value and use its default anyway.
std::optional<QString> effortArgument(const QString &effort, const QStringList &acceptedLevels);

// Writes {"mcpServers": {name: entry, ...}} pretty printed, keys sorted, atomically, readable by
// the user only, to <temporary folder>/corvane-mcp-<UUID>.json. The path, or the system's reason.
std::expected<QString, QString> writeMCPConfigFile(const QList<MCPServerEntry> &servers);
// Errors are ignored.
void removeMCPConfigFile(const QString &path);
// Removes the configuration files of runs that a killed process never cleaned up: this user's
// corvane-mcp-*.json files in the temporary folder that are older than `minimumAge` (a run starting
// now may not have started its CLI yet) and that no running process names on its command line (a
// run of another window or instance still uses those). Returns how many were removed. Blocks on
// the disk: for the application's start, off the GUI thread.
int removeLeftoverMCPConfigFiles(std::chrono::seconds minimumAge = std::chrono::seconds(60));

// Our executable in bridge mode, for the session; none when the executable is not found.
std::optional<MCPServerEntry> permissionBridgeMCPServerEntry(const QString &trimmedSessionID);
// The local computer-use server; none until the user turned computer use on in settings, and none
// when it cannot be launched.
std::optional<MCPServerEntry> computerUseMCPServerEntry();

// The executable `claude` starts as the permission bridge: our own, unless a process that is not
// the application (a test, a tool) named the executable that serves the bridge mode.
std::optional<QString> permissionBridgeExecutablePath();
void setPermissionBridgeExecutablePath(const std::optional<QString> &path);

// Whether permission prompts can reach the application through the bridge: ask or auto, a
// session id that is not blank, our executable found, and a CLI that takes the prompt tool.
bool canUseNativePermissionBridge(
    ToolPermissionMode mode, const std::optional<QString> &bridgeSessionID, const QString &executable);

// Once per process (the first answer is kept, whatever executable later calls name): whether
// `claude --permission-prompt-tool <tool> --version` succeeds without an unknown-option complaint.
bool supportsPermissionPromptTool(const QString &executable);
// Once per process, from `claude --help`: the permission modes and effort levels it lists (both
// empty when the help cannot be read).
QSet<QString> supportedPermissionModes(const QString &executable);
QStringList supportedEffortLevels(const QString &executable);
// Asks `claude --help`, and with withPromptTool the prompt tool's probe beside it, at once, where no
// answer is kept yet: a run's first attempt needs both, and each is a start of the CLI.
void prepareProbes(const QString &executable, bool withPromptTool);
// The same for the `claude` the context finds, before any run needs the answers: the window asks
// once it knows the user signed in, so its first send starts the CLI without waiting for them.
void prepareRunProbes(const LocationContext &context);
// Forgets both probe answers, so the next call asks the CLI again; for tests.
void forgetProbeResults();

// The quoted choices after "--permission-mode" ... "(choices:" ... ")" of a help text.
QSet<QString> parsePermissionModeChoices(const QString &helpText);
// The levels listed in parentheses in the description of "--effort" ("(low, medium, high)" or
// "(choices: "low", "high")"); empty when there are none.
QStringList parseEffortChoices(const QString &helpText);

} // namespace ClaudeCLIService
