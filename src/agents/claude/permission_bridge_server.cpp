#include "agents/claude/permission_bridge_server.h"

#include "agents/claude/detail/permission_bridge_notification.h"
#include "agents/claude/detail/permission_bridge_text.h"
#include "json/json_access.h"
#include "model/logging_category.h"
#include "model/uuid_text.h"
#include "platform/parent_death.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QUuid>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcCorvanePermissionBridge, "CorvanePermissionBridge", "CORVANE_CLAUDE_DEBUG")

namespace {

using Clock = std::chrono::steady_clock;

// Written by the signal handler when the client ends the bridge by a signal (`claude` sends
// SIGINT to its MCP servers rather than closing their input).
int stopPipe[2]{ -1, -1 };

extern "C" void requestStop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(stopPipe[1], &byte, 1);
}

// The read end of the stop pipe, or -1 when it cannot be made (then a signal ends the process
// the default way, without clearing the session).
int installStopSignals()
{
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(signal, &action, nullptr);
    return stopPipe[0];
}

QString freshUuid()
{
    return UuidText::random();
}

QJsonObject initializeResult(const QJsonObject &message)
{
    const QJsonValue params = message.value("params"_L1);
    QString protocolVersion = u"2024-11-05"_s;
    if (params.isObject()) {
        if (auto requested = JsonAccess::string(params.toObject(), "protocolVersion"_L1))
            protocolVersion = *requested;
    }
    return QJsonObject{
        { u"protocolVersion"_s, protocolVersion },
        { u"capabilities"_s, QJsonObject{ { u"tools"_s, QJsonObject() } } },
        { u"serverInfo"_s, QJsonObject{ { u"name"_s, u"Corvane Permission Bridge"_s }, { u"version"_s, u"1.0"_s } } },
    };
}

QJsonObject toolListResult()
{
    const QJsonObject typeString{ { u"type"_s, u"string"_s } };
    const QJsonObject schema{
        { u"type"_s, u"object"_s },
        { u"properties"_s,
            QJsonObject{
                { u"tool_name"_s, typeString },
                { u"input"_s, QJsonObject{ { u"type"_s, u"object"_s } } },
                { u"tool_use_id"_s, typeString },
            } },
        { u"required"_s, QJsonArray{ u"tool_name"_s, u"input"_s } },
        { u"additionalProperties"_s, true },
    };
    const QJsonObject tool{
        { u"name"_s, u"approval_prompt"_s },
        { u"description"_s, u"Route Claude Code permission prompts into Corvane's approval UI."_s },
        { u"inputSchema"_s, schema },
    };
    return QJsonObject{ { u"tools"_s, QJsonArray{ tool } } };
}

std::optional<NativePermissionBridgeDecisionBehavior> readDecision(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QJsonObject> json = JsonAccess::parseObject(file.readAll());
    if (!json)
        return std::nullopt;
    const auto decision = PermissionPromptBridge::parsePermissionBridgeDecision(*json);
    if (!decision)
        return std::nullopt;
    return decision->second;
}

} // namespace

NativePermissionPromptBridgeServer::NativePermissionPromptBridgeServer(
    const QString &bridgeSessionID, const QString &rootURL, Timing timing, Streams streams)
    : m_bridgeSessionID(bridgeSessionID)
    , m_rootURL(rootURL)
    , m_timing(timing)
    , m_transport(streams.input, streams.output, streams.stop)
{ }

int NativePermissionPromptBridgeServer::run()
{
    if (!PermissionPromptBridge::isValidBridgeId(m_bridgeSessionID))
        return 1;
    if (!PermissionPromptBridge::ensurePermissionBridgeDirectories(m_rootURL))
        return 1;
    PermissionPromptBridge::removePermissionBridgeSession(m_bridgeSessionID, m_rootURL);
    while (!m_inputEnded) {
        const std::optional<QJsonObject> message = m_transport.readMessage();
        if (!message)
            break;
        dispatch(*message);
    }
    PermissionPromptBridge::removePermissionBridgeSession(m_bridgeSessionID, m_rootURL);
    return 0;
}

void NativePermissionPromptBridgeServer::dispatch(const QJsonObject &message)
{
    const std::optional<QString> method = JsonAccess::string(message, "method"_L1);
    if (!method)
        return;
    const bool hasId = message.contains("id"_L1);
    const QJsonValue id = hasId ? message.value("id"_L1) : QJsonValue(QJsonValue::Null);

    if (*method == "initialize"_L1)
        sendResult(initializeResult(message), id);
    else if (*method == "notifications/initialized"_L1)
        return;
    else if (*method == "ping"_L1)
        sendResult(QJsonObject(), id);
    else if (*method == "tools/list"_L1)
        sendResult(toolListResult(), id);
    else if (*method == "tools/call"_L1) {
        if (hasId)
            handleToolCall(message, id);
    } else if (hasId)
        sendError(-32601, u"Method not found"_s, id);
}

void NativePermissionPromptBridgeServer::sendResult(const QJsonValue &result, const QJsonValue &id)
{
    m_transport.send(QJsonObject{ { u"jsonrpc"_s, u"2.0"_s }, { u"result"_s, result }, { u"id"_s, id } });
}

void NativePermissionPromptBridgeServer::sendError(int code, const QString &message, const QJsonValue &id)
{
    const QJsonObject error{ { u"code"_s, code }, { u"message"_s, message } };
    m_transport.send(QJsonObject{ { u"jsonrpc"_s, u"2.0"_s }, { u"error"_s, error }, { u"id"_s, id } });
}

void NativePermissionPromptBridgeServer::sendDecision(const QString &decisionText, const QJsonValue &id)
{
    const QJsonObject content{ { u"type"_s, u"text"_s }, { u"text"_s, decisionText } };
    sendResult(QJsonObject{ { u"content"_s, QJsonArray{ content } }, { u"isError"_s, false } }, id);
}

void NativePermissionPromptBridgeServer::handleToolCall(const QJsonObject &message, const QJsonValue &id)
{
    const QJsonValue paramsValue = message.value("params"_L1);
    const std::optional<QString> name
        = paramsValue.isObject() ? JsonAccess::string(paramsValue.toObject(), "name"_L1) : std::nullopt;
    if (!name) {
        sendError(-32602, u"Invalid tool call payload"_s, id);
        return;
    }
    if (*name != "approval_prompt"_L1) {
        sendError(-32601, u"Unknown tool"_s, id);
        return;
    }
    const QJsonObject arguments = JsonAccess::object(paramsValue.toObject(), "arguments"_L1).value_or(QJsonObject());
    const QString toolName
        = PermissionPromptBridge::firstNonEmptyString(arguments.value("tool_name"_L1)).value_or(u"Tool"_s);
    const QJsonValue toolInput = arguments.value("input"_L1);
    if (const std::optional<QString> decision = PermissionPromptBridge::conversationToolDecisionText(toolName)) {
        sendDecision(*decision, id);
        return;
    }

    const NativePermissionBridgeRequest request{
        .id = freshUuid(),
        .bridgeSessionID = m_bridgeSessionID,
        .requestedToolName = toolName,
        .command = PermissionPromptBridge::permissionRequestCommandSummary(toolName, toolInput),
        .toolInputJSON = PermissionPromptBridge::sortedCompactJSON(toolInput),
        .createdAt = QDateTime::currentDateTimeUtc(),
    };
    if (!PermissionPromptBridge::writePermissionBridgeRequest(request, m_rootURL)) {
        sendError(-32000, u"Failed to write permission request"_s, id);
        return;
    }

    NativePermissionBridgeDecisionBehavior behavior = NativePermissionBridgeDecisionBehavior::deny;
    const WaitEnd end = awaitDecision(request, behavior);
    QFile::remove(PermissionPromptBridge::permissionBridgeRequestPath(m_rootURL, m_bridgeSessionID, request.id));
    QFile::remove(PermissionPromptBridge::permissionBridgeResponsePath(m_rootURL, m_bridgeSessionID, request.id));

    switch (end) {
    case WaitEnd::decided:
        sendDecision(PermissionPromptBridge::permissionDecisionText(behavior, toolInput), id);
        break;
    case WaitEnd::timedOut:
        // The app may still show the request: tell it the request is gone.
        PermissionPromptBridge::postPermissionBridgeRequestsDidChange(m_bridgeSessionID);
        sendError(-32000, u"Permission bridge response timed out"_s, id);
        break;
    case WaitEnd::inputEnded:
        // Nobody is left to answer; serving ends and the session is cleared (which notifies).
        m_inputEnded = true;
        break;
    }
}

// Polls for the decision file. The wait ends with the decision, when the time limit passes, or
// when the client closes the bridge's input (bytes that arrive meanwhile are kept for later).
NativePermissionPromptBridgeServer::WaitEnd NativePermissionPromptBridgeServer::awaitDecision(
    const NativePermissionBridgeRequest &request, NativePermissionBridgeDecisionBehavior &behavior)
{
    const QString decisionPath
        = PermissionPromptBridge::permissionBridgeResponsePath(m_rootURL, request.bridgeSessionID, request.id);
    const Clock::time_point deadline = Clock::now() + m_timing.decisionTimeout;
    Clock::time_point nextKeepAlive = Clock::now() + m_timing.keepAliveInterval;
    for (;;) {
        if (const auto decided = readDecision(decisionPath)) {
            behavior = *decided;
            return WaitEnd::decided;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return WaitEnd::timedOut;
        if (now >= nextKeepAlive) {
            PermissionPromptBridge::touchPendingPermissionBridgeRequest(request, m_rootURL);
            nextKeepAlive = now + m_timing.keepAliveInterval;
        }
        const auto pause = std::min<std::chrono::milliseconds>(
            m_timing.pollInterval, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        if (m_transport.waitForInputEnd(pause))
            return WaitEnd::inputEnded;
    }
}

namespace PermissionPromptBridge {

bool isPermissionBridgeRequested(const QStringList &arguments)
{
    return arguments.contains(u"--corvane-permission-bridge"_s)
        || arguments.contains(u"--tarnwick-permission-bridge"_s);
}

std::optional<QString> resolveBridgeSessionID(
    const std::optional<QString> &corvaneValue, const std::optional<QString> &tarnwickValue)
{
    const std::optional<QString> &chosen = corvaneValue ? corvaneValue : tarnwickValue;
    const QString trimmed = chosen.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return freshUuid();
    if (!isValidBridgeId(trimmed))
        return std::nullopt;
    return trimmed;
}

} // namespace PermissionPromptBridge

std::optional<int> runPermissionBridgeIfRequested(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!PermissionPromptBridge::isPermissionBridgeRequested(arguments))
        return std::nullopt;

    // The session bus wants an application object; nothing of the GUI is made.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    qSetMessagePattern(u"[%{category}] %{message}"_s);
    // A client that closes our output, or ends us by a signal, must not keep the bridge from
    // clearing its session.
    std::signal(SIGPIPE, SIG_IGN);
    const int stopFd = installStopSignals();
    // Started by the agent CLI: when that ends, however it ends, so does the bridge (its SIGTERM
    // clears the session like any stop).
    ParentDeath::followParent();

    const auto variable = [](const char *name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    const std::optional<QString> sessionID = PermissionPromptBridge::resolveBridgeSessionID(
        variable("CORVANE_PERMISSION_BRIDGE_SESSION_ID"), variable("TARNWICK_PERMISSION_BRIDGE_SESSION_ID"));
    if (!sessionID) {
        qCWarning(lcCorvanePermissionBridge) << "refusing a bridge session id that is not a plain id";
        return 1;
    }
    NativePermissionPromptBridgeServer server(*sessionID, PermissionPromptBridge::permissionBridgeRootURL(),
        NativePermissionPromptBridgeServer::Timing(), { .input = 0, .output = 1, .stop = stopFd });
    return server.run();
}
