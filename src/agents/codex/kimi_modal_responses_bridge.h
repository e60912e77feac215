#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <variant>

class QThread;
namespace KimiModalBridgeDetail {
class BridgeServer;
struct BridgeShared;
} // namespace KimiModalBridgeDetail

// A loopback HTTP server through which one `codex app-server` child reaches the hosted Kimi K3 model:
// Codex posts Responses-style requests to it, each is translated into a streaming chat-completions
// request to the hosted endpoint (with the user's Modal credentials), and the chat stream comes
// back to Codex as Responses events. One bridge per run.
//
// Only 127.0.0.1 is listened on, at a port the system picks. Every path must start with the
// bridge's route token and every request must carry its bearer token, which Codex gets through its
// environment; anything else is refused. The tokens and credentials are secrets: they appear in no
// log line, error text or file.
//
// The server runs on a thread of its own; start() and stop() may be called from any thread. The
// static functions below are the pure pieces (framing, translation, texts); the stream emitter is
// ResponsesStreamEmitter (responses_stream_emitter.h).
class KimiModalResponsesBridge
{
public:
    static constexpr std::chrono::milliseconds defaultIdleTimeLimit{ 30'000 };
    static constexpr std::chrono::milliseconds defaultHeadTimeLimit{ 5'000 };
    static constexpr int defaultConnectionLimit = 64;
    static constexpr int defaultUnadmittedConnectionLimit = 16;

    // The run's hosted credentials and reasoning switch, fixed at creation. Secrets: never log it.
    struct Configuration {
        QString tokenID; // sent upstream as Modal-Key
        QString tokenSecret; // sent upstream as Modal-Secret
        bool reasoningEnabled = false;
        // The loopback side's limits. Any local program can connect, and only Codex knows the
        // tokens: a connection whose whole request head has not arrived this long after it was
        // accepted is closed, however its bytes trickle in; once its head showed the tokens, one
        // that sends nothing for idleTimeLimit while its body is incomplete is closed. At most
        // connectionLimit connections are open at once, and at most unadmittedConnectionLimit (fewer)
        // of them before their head showed the tokens: a new connection past that closes the one
        // that has waited longest for its head, so held connections never fill Codex's places.
        std::chrono::milliseconds idleTimeLimit = defaultIdleTimeLimit;
        std::chrono::milliseconds headTimeLimit = defaultHeadTimeLimit;
        int connectionLimit = defaultConnectionLimit;
        int unadmittedConnectionLimit = defaultUnadmittedConnectionLimit;
        bool operator==(const Configuration &) const = default;
    };

    struct BridgeError {
        enum class Kind {
            CouldNotStart,
            InvalidEndpoint,
        };
        Kind kind = Kind::CouldNotStart;
        QString detail; // what the listener said, for CouldNotStart; may be empty
        bool operator==(const BridgeError &) const = default;
    };

    // One request as framed from the bytes of a connection.
    struct HTTPRequest {
        QString method; // as sent
        QString path; // as sent, query included
        QHash<QString, QString> headers; // names trimmed and lower-cased, values trimmed; the last one wins
        QByteArray body; // exactly Content-Length bytes
        bool operator==(const HTTPRequest &) const = default;
    };
    // Not all of the request is there yet.
    struct RequestIncomplete {
        bool operator==(const RequestIncomplete &) const = default;
    };
    // The bytes can never become a request: answered with this status and message, then closed.
    struct RequestRejected {
        int status = 400;
        QString message;
        bool operator==(const RequestRejected &) const = default;
    };
    using FramingResult = std::variant<RequestIncomplete, HTTPRequest, RequestRejected>;

    enum class ToolKind {
        Function,
        Custom, // a freeform tool, shown upstream as a function of one string argument "input"
    };

    class ResponsesStreamEmitter;

    // The hosted endpoint's default base address (Preferences::kimiModalEndpointAddress names
    // another).
    static constexpr QLatin1StringView defaultUpstreamBase{ "https://moonshotai--kimi-k3-serve.modal.run" };
    // Codex requests larger than this are refused; the head alone may be at most headLimit.
    static constexpr qsizetype receiveLimit = 16 * 1024 * 1024;
    static constexpr qsizetype headLimit = 64 * 1024;

    explicit KimiModalResponsesBridge(Configuration configuration);
    // Stops the bridge first.
    ~KimiModalResponsesBridge();
    KimiModalResponsesBridge(const KimiModalResponsesBridge &) = delete;
    KimiModalResponsesBridge &operator=(const KimiModalResponsesBridge &) = delete;

    // Starts listening and returns the base address Codex is given,
    // "http://127.0.0.1:<port>/<route token>/v1". Blocks the caller for at most five seconds.
    std::expected<QString, BridgeError> start();
    // Closes the listener, every connection and every upstream request in flight. Idempotent.
    void stop();

    const QString &routeToken() const { return m_routeToken; }
    const QString &authorizationToken() const { return m_authorizationToken; }
    // The hosted endpoint answered 401 or 403 to a request of this bridge: the stored credentials
    // were refused. Any thread.
    bool upstreamRejectedCredentials() const;

    // --- Framing and answers ---

    // Frames a request from the bytes received so far on a connection. Complete only with the
    // whole body; a malformed head, a bad Content-Length or a size past the limits is rejected.
    static FramingResult parseRequest(QByteArrayView received);
    // A complete JSON answer: status line, Content-Type, Content-Length, Connection: close, body.
    static QByteArray jsonAnswer(int status, const QJsonObject &body);
    // The head of a 200 event-stream answer; the events follow and the connection's end ends it.
    static QByteArray eventStreamHead();
    // {"error":{"message":..., "type":"kimi_modal_bridge_error", "code":"kimi_modal_bridge_error"}}
    static QJsonObject errorBody(const QString &message);
    // The value when it is a string with something besides white space, untrimmed; else nothing.
    static std::optional<QString> nonEmptyText(const QJsonValue &value);
    // One "[KimiModalBridge] " line on standard error when CORVANE_KIMI_MODAL_BRIDGE_DEBUG is
    // exactly "1" (read at every call). Never pass a token or credential.
    static void debugLog(const QString &message);

    // --- Upstream ---

    // <base>/v1/chat/completions with the base from the setting; nothing when the base is not an
    // https address (or an http one of this machine) without credentials, query or fragment.
    static std::optional<QUrl> upstreamURL();
    // The message Codex gets for an upstream error status and the start of its body.
    static QString upstreamErrorMessage(int status, const QString &text);
    // Why a finished upstream stream makes the turn fail; nothing for a normal end.
    static std::optional<QString> finishFailureText(const std::optional<QString> &finishReason, bool sawDone);

    // --- Translation ---

    // The chat-completions request for a Codex Responses request. Never fails: members of the wrong
    // type are skipped or defaulted.
    static QJsonObject chatCompletionsBody(const QJsonObject &request, bool reasoningEnabled);
    // Tool name to kind, from the request's "tools".
    static QHash<QString, ToolKind> toolKinds(const QJsonObject &request);

private:
    Configuration m_configuration;
    QString m_routeToken;
    QString m_authorizationToken;
    std::shared_ptr<KimiModalBridgeDetail::BridgeShared> m_shared;
    // Guards the thread and the server while they are started or stopped.
    QMutex m_lifecycle;
    std::unique_ptr<QThread> m_thread;
    KimiModalBridgeDetail::BridgeServer *m_server = nullptr; // lives on m_thread
};

QString userMessage(const KimiModalResponsesBridge::BridgeError &error);
