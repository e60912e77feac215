#pragma once

#include "agents/claude/detail/mcp_stdio_transport.h"
#include "agents/claude/detail/permission_bridge_exchange.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The permission bridge: `claude` starts the app's own executable with --corvane-permission-bridge
// as the stdio MCP server of its permission-prompt tool. For each tool call the server writes a
// request file, posts the change notification, waits for the app's decision file and answers the
// call. It serves one call at a time on the calling thread and blocks while it waits.
class NativePermissionPromptBridgeServer
{
public:
    struct Timing {
        std::chrono::milliseconds pollInterval{ 150 };
        // How long a request waits for the user before the call fails with a time-out error.
        std::chrono::milliseconds decisionTimeout{ std::chrono::hours(1) };
        // How often a waiting request's file dates are refreshed, so the stale sweep keeps it.
        std::chrono::milliseconds keepAliveInterval{ std::chrono::minutes(1) };
    };

    // The descriptors the server talks over; `stop` becomes readable when the process is asked to
    // end (see MCPStdioTransport), which the server treats as the end of its input.
    struct Streams {
        int input = 0;
        int output = 1;
        int stop = -1;
    };

    // The session id must be valid (PermissionPromptBridge::isValidBridgeId); run() refuses others.
    NativePermissionPromptBridgeServer(
        const QString &bridgeSessionID, const QString &rootURL, Timing timing, Streams streams);

    // Serves until the input ends. 0 then; 1 when the id is invalid or the folders cannot be made.
    int run();

private:
    enum class WaitEnd { decided, timedOut, inputEnded };

    void dispatch(const QJsonObject &message);
    void sendResult(const QJsonValue &result, const QJsonValue &id);
    void sendError(int code, const QString &message, const QJsonValue &id);
    // The tool call's result: the decision text `claude` reads.
    void sendDecision(const QString &decisionText, const QJsonValue &id);
    void handleToolCall(const QJsonObject &message, const QJsonValue &id);
    WaitEnd awaitDecision(
        const NativePermissionBridgeRequest &request, NativePermissionBridgeDecisionBehavior &behavior);

    QString m_bridgeSessionID;
    QString m_rootURL;
    Timing m_timing;
    MCPStdioTransport m_transport;
    bool m_inputEnded = false;
};

namespace PermissionPromptBridge {

// Whether one argument is exactly --corvane-permission-bridge or --tarnwick-permission-bridge.
bool isPermissionBridgeRequested(const QStringList &arguments);

// The session id from CORVANE_PERMISSION_BRIDGE_SESSION_ID, or from the older
// TARNWICK_PERMISSION_BRIDGE_SESSION_ID when the newer is not set (none = not set); trimmed. A
// blank or missing value gives a fresh upper-case UUID. None when the value is not a valid id.
std::optional<QString> resolveBridgeSessionID(
    const std::optional<QString> &corvaneValue, const std::optional<QString> &tarnwickValue);

} // namespace PermissionPromptBridge

// The bridge mode of the process entry: none when the arguments don't ask for it, else the exit
// status of the bridge after it served its standard input and output. Call it before any GUI
// object exists; it makes a QCoreApplication for the session bus when there is none.
std::optional<int> runPermissionBridgeIfRequested(int &argc, char **argv);
