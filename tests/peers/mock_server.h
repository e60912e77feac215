#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

// How a MockServer starts.
struct MockServerOptions {
    // A scenario of the mock's --help: "text", "write", "bash", "shell", "patch", "script", "error".
    QString scenario = QStringLiteral("text");
    // The replies of the "script" scenario, in the file format the mock's --help describes.
    QJsonObject script{};
    // Further switches of the mock, e.g. {"--text", "hello"} or {"--delay-ms", "20"}.
    QStringList arguments{};
    // Keep every request body as the mock received it, for requestBodies().
    bool keepRequestBodies = false;
    // Also run an HTTPS proxy that answers every host from this mock (httpsInterception()), for a
    // CLI that cannot be pointed at the mock.
    bool interceptHttps = false;
    int idleSeconds = 60;
    int lifetimeSeconds = 300;
};

// One of the project's mock model servers (tests/peers/mocks) running as a child process on
// 127.0.0.1 at a port the system picks. It stops by itself after its idle time or lifetime, and
// the destructor stops it by its pid, so a failing test leaves nothing behind.
class MockServer
{
public:
    enum class Api {
        Anthropic, // Messages API, for claude
        OpenAi, // Responses API, for codex
        ChatCompletions, // chat completions, the hosted endpoint behind the Kimi K3 Modal bridge
    };

    using Options = MockServerOptions;

    // Starts the mock with its port file, request log and output in `folder` (made if missing) and
    // waits until it listens. The error says why it did not start.
    static std::expected<std::unique_ptr<MockServer>, QString> start(
        Api api, const QString &folder, const Options &options = {});
    ~MockServer();
    MockServer(const MockServer &) = delete;
    MockServer &operator=(const MockServer &) = delete;

    // The proxy of Options::interceptHttps and the certificate authority a client must trust.
    struct HttpsInterception {
        QString proxyUrl; // http://127.0.0.1:<port>
        QString certificateAuthority; // PEM file
        bool operator==(const HttpsInterception &) const = default;
    };

    Api api() const { return m_api; }
    quint16 port() const { return m_port; }
    // What a CLI takes as its base URL: http://127.0.0.1:<port> for Anthropic and chat completions,
    // .../v1 for OpenAI.
    QString baseUrl() const;
    qint64 pid() const;
    std::optional<HttpsInterception> httpsInterception() const { return m_interception; }
    bool isRunning() const;

    // The requests received so far, one object per request as the mock logged it (method, path,
    // header names, harmless header values, body summary).
    QList<QJsonObject> requests() const;
    QString logPath() const { return m_logPath; }
    // The bodies of the requests received so far that were JSON objects, in order; only when the
    // mock was started with keepRequestBodies.
    QList<QJsonObject> requestBodies() const;

    // Waits for the mock to stop by itself; true when it did within the time.
    bool waitForExit(int milliseconds);
    // Stops the mock (SIGTERM, then SIGKILL) if it still runs.
    void stop();

private:
    MockServer(Api api, const QString &folder);
    QString bodiesFolder() const { return m_folder + QStringLiteral("/bodies"); }

    Api m_api;
    QString m_folder;
    QString m_logPath;
    quint16 m_port = 0;
    std::optional<HttpsInterception> m_interception;
    std::unique_ptr<QProcess> m_process;
};
