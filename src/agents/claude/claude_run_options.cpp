#include "agents/claude/claude_run_options.h"

#include "agents/claude/claude_cli_location.h"
#include "agents/claude/detail/claude_logging.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "agents/computeruse/computer_use_bridge.h"
#include "model/claude_effort.h"
#include "model/plain_text.h"
#include "model/uuid_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/store_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace ClaudeCLIService {

namespace {

// A probe that hangs must not hold up the run that asked.
constexpr std::chrono::milliseconds probeTimeLimit = 15s;

// The per-run MCP configuration files in the temporary folder: <prefix><UUID>.json.
const QString mcpConfigFilePrefix = u"/corvane-mcp-"_s;

struct HelpProbe {
    QSet<QString> permissionModes;
    QStringList effortLevels;
};

// The probe answers and the bridge executable named by a process that is not the application.
// The lock is held only to read or store a value, never while a probe runs. Each probe's own lock
// is held while it runs: a run that needs an answer a probe started earlier is finding out waits
// for it instead of starting the CLI a second time.
struct ProcessState {
    QMutex lock;
    QMutex helpProbing;
    QMutex promptToolProbing;
    std::optional<HelpProbe> help;
    std::optional<bool> promptToolSupport;
    std::optional<QString> bridgeExecutable;
};

ProcessState &processState()
{
    static ProcessState state;
    return state;
}

struct ProbeOutput {
    bool succeeded = false;
    QString text; // standard output and standard error together, trimmed
};

ProbeOutput runProbe(const QString &executable, const QStringList &arguments)
{
    QMutex outputLock;
    QStringList lines;
    const LineHandler collect = [&](QByteArrayView line) {
        const QMutexLocker locker(&outputLock);
        lines.append(QString::fromUtf8(line));
    };
    const QString home = LocationContext::current().homeDirectory;
    const auto exit
        = runClaudeProcess(executable, arguments, QFileInfo(home).isDir() ? std::optional(home) : std::nullopt, {},
            QUuid::createUuid(), collect, collect, { .standardInput = std::nullopt, .timeLimit = probeTimeLimit });
    if (!exit) {
        qCInfo(lcClaudeCLI).noquote() << "probe" << arguments.join(u' ')
                                      << "could not start:" << userMessage(exit.error());
        return {};
    }
    const bool succeeded = exit->succeeded();
    if (!succeeded)
        qCInfo(lcClaudeCLI).noquote() << "probe" << arguments.join(u' ') << "ended with status" << exit->status;
    return { succeeded, lines.join(u'\n').trimmed() };
}

HelpProbe helpProbe(const QString &executable)
{
    ProcessState &state = processState();
    const QMutexLocker probing(&state.helpProbing);
    {
        const QMutexLocker locker(&state.lock);
        if (state.help)
            return *state.help;
    }
    HelpProbe probe;
    if (const ProbeOutput help = runProbe(executable, { u"--help"_s }); help.succeeded) {
        probe.permissionModes = parsePermissionModeChoices(help.text);
        probe.effortLevels = parseEffortChoices(help.text);
    }
    const QMutexLocker locker(&state.lock);
    // Two runs that started together may both have probed; the later answer stands.
    state.help = probe;
    return probe;
}

std::expected<BuiltOptions, AgentCLIError> buildOptions(
    const QString &executable, const RunOptionInputs &inputs, QStringList arguments, bool withBridge)
{
    BuiltOptions built;
    if (inputs.permissionMode == ToolPermissionMode::FullAccess)
        arguments << u"--add-dir"_s << u"/"_s;

    QList<MCPServerEntry> servers;
    bool usesBridge = false;
    if (withBridge && inputs.permissionBridgeSessionID && usesPermissionBridge(inputs.permissionMode)) {
        const QString sessionID = inputs.permissionBridgeSessionID->trimmed();
        if (sessionID.isEmpty())
            return std::unexpected(
                AgentCLIError::commandFailed(AgentCLI::Claude, u"Corvane permission bridge session id was invalid."_s));
        auto bridge = permissionBridgeMCPServerEntry(sessionID);
        if (!bridge)
            return std::unexpected(AgentCLIError::commandFailed(
                AgentCLI::Claude, u"Corvane permission bridge executable was not found."_s));
        servers.append(std::move(*bridge));
        usesBridge = true;
    }
    if (inputs.enableComputerUseMCP) {
        if (auto computerUse = computerUseMCPServerEntry())
            servers.append(std::move(*computerUse));
    }
    if (!servers.isEmpty()) {
        const auto file = writeMCPConfigFile(servers);
        if (!file) {
            return std::unexpected(AgentCLIError::commandFailed(
                AgentCLI::Claude, u"The MCP configuration file could not be written (%1)."_s.arg(file.error())));
        }
        if (usesBridge)
            arguments << u"--permission-prompt-tool"_s << permissionPromptToolName;
        arguments << u"--mcp-config"_s << *file;
        built.cleanup.add([path = *file] { removeMCPConfigFile(path); });
    }
    if (const auto prompt = PlainText::nonBlank(inputs.appendSystemPrompt))
        arguments << u"--append-system-prompt"_s << *prompt;
    arguments << u"--permission-mode"_s << permissionModeArgument(inputs.permissionMode, executable);
    if (inputs.permissionMode == ToolPermissionMode::FullAccess)
        arguments << u"--dangerously-skip-permissions"_s;
    if (inputs.effort && !inputs.effort->isEmpty()) {
        const QStringList accepted = supportedEffortLevels(executable);
        const auto effort = effortArgument(*inputs.effort, accepted);
        if (effort != inputs.effort) {
            qCInfo(lcClaudeCLI).noquote()
                << "effort" << *inputs.effort << "is not one this claude accepts (" << accepted.join(u", "_s)
                << "):" << (effort ? u"using "_s + *effort : u"leaving it out"_s);
        }
        if (effort)
            arguments << u"--effort"_s << *effort;
    }
    if (inputs.model && !inputs.model->isEmpty())
        arguments << u"--model"_s << *inputs.model;
    built.arguments = std::move(arguments);
    return built;
}

} // namespace

CleanupAction::CleanupAction(CleanupAction &&other) noexcept
    : m_steps(std::exchange(other.m_steps, {}))
{ }

CleanupAction &CleanupAction::operator=(CleanupAction &&other) noexcept
{
    if (this != &other) {
        run();
        m_steps = std::exchange(other.m_steps, {});
    }
    return *this;
}

CleanupAction::~CleanupAction()
{
    run();
}

void CleanupAction::add(std::function<void()> step)
{
    m_steps.append(std::move(step));
}

void CleanupAction::run()
{
    const QList<std::function<void()>> steps = std::exchange(m_steps, {});
    for (const auto &step : steps)
        step();
}

std::expected<BuiltOptions, AgentCLIError> buildRunOptionArguments(
    const QString &executable, const RunOptionInputs &inputs, QStringList arguments)
{
    return buildOptions(executable, inputs, std::move(arguments), true);
}

BuiltOptions buildOneShotOptionArguments(
    const QString &executable, const RunOptionInputs &inputs, QStringList arguments)
{
    auto built = buildOptions(executable, inputs, arguments, false);
    if (!built) {
        qCInfo(lcClaudeCLI).noquote() << userMessage(built.error());
        return { std::move(arguments), {} };
    }
    return std::move(*built);
}

std::optional<QString> unavailableModeText(ToolPermissionMode mode, bool isRoot, bool isSandbox)
{
    if (mode != ToolPermissionMode::FullAccess || !isRoot || isSandbox)
        return std::nullopt;
    return u"Claude refuses Full access while Corvane runs as root. Choose another mode."_s;
}

std::optional<QString> unavailableModeText(ToolPermissionMode mode)
{
    return unavailableModeText(mode, ::geteuid() == 0, qEnvironmentVariable("IS_SANDBOX") == "1"_L1);
}

QString permissionModeArgument(ToolPermissionMode mode, const QString &executable)
{
    switch (mode) {
    case ToolPermissionMode::Ask:
        return u"default"_s;
    case ToolPermissionMode::Auto:
        return supportedPermissionModes(executable).contains(u"auto"_s) ? u"auto"_s : u"acceptEdits"_s;
    case ToolPermissionMode::FullAccess:
        return u"bypassPermissions"_s;
    case ToolPermissionMode::Plan:
        return u"plan"_s;
    }
    return u"default"_s;
}

std::optional<QString> effortArgument(const QString &effort, const QStringList &acceptedLevels)
{
    if (acceptedLevels.isEmpty() || acceptedLevels.contains(effort))
        return effort;
    const auto wanted = parseClaudeEffort(effort);
    if (!wanted)
        return std::nullopt;
    std::optional<ClaudeEffort> below;
    std::optional<ClaudeEffort> above;
    for (const QString &level : acceptedLevels) {
        const auto accepted = fromRawValue<ClaudeEffort>(level);
        if (!accepted)
            continue;
        if (*accepted <= *wanted && (!below || *accepted > *below))
            below = accepted;
        if (*accepted > *wanted && (!above || *accepted < *above))
            above = accepted;
    }
    if (const auto nearest = below ? below : above)
        return rawValue(*nearest);
    return std::nullopt;
}

std::expected<QString, QString> writeMCPConfigFile(const QList<MCPServerEntry> &servers)
{
    QJsonObject serverObject;
    for (const MCPServerEntry &server : servers)
        serverObject.insert(server.name, server.entry);
    const QJsonObject config{ { u"mcpServers"_s, serverObject } };

    const QString path = QDir::tempPath() + mcpConfigFilePrefix + UuidText::random() + u".json"_s;
    // Readable by the user only: it names the bridge session the application listens on. QJsonObject
    // keeps its keys sorted, so the indented document is in key order at every level. The CLI reads
    // it as it starts and the run removes it when it ends: it is not synced.
    if (const auto written = StoreFile::writeScratch(path, QJsonDocument(config).toJson(QJsonDocument::Indented));
        !written)
        return std::unexpected(written.error().reason);
    return path;
}

void removeMCPConfigFile(const QString &path)
{
    QFile::remove(path);
}

int removeLeftoverMCPConfigFiles(std::chrono::seconds minimumAge)
{
    const QDir folder(QDir::tempPath());
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-minimumAge.count());
    QStringList leftovers;
    for (const QFileInfo &entry : folder.entryInfoList({ mcpConfigFilePrefix.mid(1) + u"*.json"_s }, QDir::Files)) {
        if (!entry.isSymLink() && entry.ownerId() == ::getuid() && entry.lastModified() < cutoff)
            leftovers.append(entry.absoluteFilePath());
    }
    if (leftovers.isEmpty())
        return 0;
    // A file a running CLI was given is still in use.
    for (const QString &process : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile commandLine(u"/proc/"_s + process + u"/cmdline"_s);
        if (process.front().isDigit() && commandLine.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> arguments = commandLine.readAll().split('\0');
            leftovers.removeIf(
                [&arguments](const QString &path) { return arguments.contains(QFile::encodeName(path)); });
        }
    }
    int removed = 0;
    for (const QString &path : std::as_const(leftovers)) {
        if (QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcClaudeCLI) << "removed" << removed << "configuration files of runs that ended without cleaning up";
    return removed;
}

std::optional<MCPServerEntry> permissionBridgeMCPServerEntry(const QString &trimmedSessionID)
{
    const auto executable = permissionBridgeExecutablePath();
    if (!executable)
        return std::nullopt;
    return MCPServerEntry{ permissionBridgeServerName,
        {
            { u"type"_s, u"stdio"_s },
            { u"command"_s, *executable },
            { u"args"_s, QJsonArray{ permissionBridgeFlag } },
            { u"env"_s, QJsonObject{ { permissionBridgeSessionVariable, trimmedSessionID.trimmed() } } },
        } };
}

std::optional<MCPServerEntry> computerUseMCPServerEntry()
{
    // Operating the desktop reaches every window of the session, so it waits for the user's word.
    if (!ComputerUseBridge::isEnabled())
        return std::nullopt;
    const auto launch = ComputerUseBridge::serverLaunch();
    if (!launch)
        return std::nullopt;
    QJsonObject entry{
        { u"type"_s, u"stdio"_s },
        { u"command"_s, launch->command },
        { u"args"_s, QJsonArray::fromStringList(launch->args) },
    };
    if (launch->cwd && !launch->cwd->trimmed().isEmpty())
        entry.insert(u"cwd"_s, launch->cwd->trimmed());
    if (!launch->env.isEmpty()) {
        QJsonObject env;
        for (auto it = launch->env.cbegin(); it != launch->env.cend(); ++it)
            env.insert(it.key(), it.value());
        entry.insert(u"env"_s, env);
    }
    return MCPServerEntry{ computerUseServerName, entry };
}

std::optional<QString> permissionBridgeExecutablePath()
{
    {
        ProcessState &state = processState();
        const QMutexLocker locker(&state.lock);
        if (state.bridgeExecutable) {
            const QFileInfo info(*state.bridgeExecutable);
            return info.isFile() && info.isExecutable() ? state.bridgeExecutable : std::nullopt;
        }
    }
    return AppPaths::ownExecutable();
}

void setPermissionBridgeExecutablePath(const std::optional<QString> &path)
{
    ProcessState &state = processState();
    const QMutexLocker locker(&state.lock);
    state.bridgeExecutable = path;
}

bool canUseNativePermissionBridge(
    ToolPermissionMode mode, const std::optional<QString> &bridgeSessionID, const QString &executable)
{
    return usesPermissionBridge(mode) && PlainText::nonBlank(bridgeSessionID) && permissionBridgeExecutablePath()
        && supportsPermissionPromptTool(executable);
}

bool supportsPermissionPromptTool(const QString &executable)
{
    ProcessState &state = processState();
    const QMutexLocker probing(&state.promptToolProbing);
    {
        const QMutexLocker locker(&state.lock);
        if (state.promptToolSupport)
            return *state.promptToolSupport;
    }
    const ProbeOutput probe
        = runProbe(executable, { u"--permission-prompt-tool"_s, permissionPromptToolName, u"--version"_s });
    const QString text = probe.text.toLower();
    const bool supported = probe.succeeded && !text.contains("unknown option"_L1)
        && !text.contains("unrecognized option"_L1) && !text.contains("unexpected argument"_L1);
    const QMutexLocker locker(&state.lock);
    state.promptToolSupport = supported;
    return supported;
}

void prepareProbes(const QString &executable, bool withPromptTool)
{
    ProcessState &state = processState();
    bool helpKept = false;
    bool promptToolKept = false;
    {
        const QMutexLocker locker(&state.lock);
        helpKept = state.help.has_value();
        promptToolKept = state.promptToolSupport.has_value();
    }
    if (!withPromptTool || promptToolKept) {
        helpProbe(executable);
        return;
    }
    if (helpKept) {
        supportsPermissionPromptTool(executable);
        return;
    }
    std::thread help([&executable] { helpProbe(executable); });
    supportsPermissionPromptTool(executable);
    help.join();
}

void prepareRunProbes(const LocationContext &context)
{
    if (const std::optional<QString> executable = locateClaudeExecutable(context))
        prepareProbes(*executable, permissionBridgeExecutablePath().has_value());
}

QSet<QString> supportedPermissionModes(const QString &executable)
{
    return helpProbe(executable).permissionModes;
}

QStringList supportedEffortLevels(const QString &executable)
{
    return helpProbe(executable).effortLevels;
}

void forgetProbeResults()
{
    ProcessState &state = processState();
    const QMutexLocker locker(&state.lock);
    state.help.reset();
    state.promptToolSupport.reset();
}

QSet<QString> parsePermissionModeChoices(const QString &helpText)
{
    const qsizetype option = helpText.indexOf("--permission-mode"_L1);
    if (option < 0)
        return {};
    const qsizetype choices = helpText.indexOf("(choices:"_L1, option + qsizetype(17));
    if (choices < 0)
        return {};
    const qsizetype start = choices + qsizetype(9);
    const qsizetype end = helpText.indexOf(u')', start);
    if (end < 0)
        return {};
    QSet<QString> modes;
    for (const QString &piece : helpText.mid(start, end - start).split(u'"', Qt::SkipEmptyParts)) {
        const QString mode = piece.trimmed();
        if (!mode.isEmpty() && mode != ","_L1)
            modes.insert(mode);
    }
    return modes;
}

QStringList parseEffortChoices(const QString &helpText)
{
    // The option's description runs to the next line that starts another option.
    static const QRegularExpression effortOption(
        u"(?:^|\\s)--effort(?=\\s)(.*?)(?=\\n\\s*-|$)"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression list(u"\\(\\s*(?:choices:)?([^()]*)\\)"_s);
    static const QRegularExpression level(u"^[A-Za-z0-9_-]+$"_s);
    const auto option = effortOption.match(helpText);
    if (!option.hasMatch())
        return {};
    const auto choices = list.match(option.captured(1));
    if (!choices.hasMatch())
        return {};
    QStringList levels;
    for (QString piece : choices.captured(1).split(u',', Qt::SkipEmptyParts)) {
        piece = piece.trimmed().remove(u'"');
        // Prose in parentheses is no list of levels.
        if (!level.match(piece).hasMatch())
            return {};
        levels.append(piece);
    }
    return levels;
}

} // namespace ClaudeCLIService
