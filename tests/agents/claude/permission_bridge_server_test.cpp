#include "agents/claude/permission_bridge_server.h"
#include "mcp_test_client.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace McpTest;
using PermissionPromptBridge::permissionBridgeRootURL;

namespace {

constexpr auto allow = NativePermissionBridgeDecisionBehavior::allow;
constexpr auto deny = NativePermissionBridgeDecisionBehavior::deny;

QProcessEnvironment bridgeEnvironment(
    const std::optional<QString> &corvane, const std::optional<QString> &tarnwick = std::nullopt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"CORVANE_PERMISSION_BRIDGE_SESSION_ID"_s);
    environment.remove(u"TARNWICK_PERMISSION_BRIDGE_SESSION_ID"_s);
    if (corvane)
        environment.insert(u"CORVANE_PERMISSION_BRIDGE_SESSION_ID"_s, *corvane);
    if (tarnwick)
        environment.insert(u"TARNWICK_PERMISSION_BRIDGE_SESSION_ID"_s, *tarnwick);
    return environment;
}

// The decision `claude` gets back: the text of the tool result, parsed.
QJsonObject decisionOf(const Reply &reply)
{
    const QJsonObject result = reply.message.value("result"_L1).toObject();
    EXPECT_EQ(result.value("isError"_L1), QJsonValue(false));
    const QJsonArray content = result.value("content"_L1).toArray();
    EXPECT_EQ(content.size(), 1);
    EXPECT_EQ(content.at(0).toObject().value("type"_L1).toString(), u"text"_s);
    return QJsonDocument::fromJson(content.at(0).toObject().value("text"_L1).toString().toUtf8()).object();
}

int errorCode(const Reply &reply)
{
    return reply.message.value("error"_L1).toObject().value("code"_L1).toInt();
}

QString errorMessage(const Reply &reply)
{
    return reply.message.value("error"_L1).toObject().value("message"_L1).toString();
}

bool sessionFoldersExist(const QString &session)
{
    const QString root = permissionBridgeRootURL();
    return QFileInfo::exists(root + u"/requests/"_s + session) || QFileInfo::exists(root + u"/responses/"_s + session);
}

// The server on pipes in a thread of the test, for the cases that need other timings or a
// prepared file system.
class InProcessClient : public Client
{
public:
    InProcessClient(const QString &session, NativePermissionPromptBridgeServer::Timing timing,
        const QString &root = permissionBridgeRootURL())
    {
        EXPECT_EQ(::pipe2(m_toServer, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(m_fromServer, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(m_stop, O_CLOEXEC), 0);
        m_server = std::make_unique<NativePermissionPromptBridgeServer>(session, root, timing,
            NativePermissionPromptBridgeServer::Streams{ m_toServer[0], m_fromServer[1], m_stop[0] });
        m_thread = std::thread([this] {
            m_status = m_server->run();
            ::close(m_fromServer[1]);
        });
    }
    ~InProcessClient() override
    {
        closeInput();
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : { m_toServer[0], m_fromServer[0], m_stop[0], m_stop[1] })
            ::close(fd);
    }

    void write(const QByteArray &bytes) override
    {
        ASSERT_EQ(::write(m_toServer[1], bytes.constData(), bytes.size()), bytes.size());
    }
    void closeInput() override
    {
        if (m_toServer[1] >= 0)
            ::close(m_toServer[1]);
        m_toServer[1] = -1;
    }
    int finish()
    {
        closeInput();
        m_thread.join();
        return m_status;
    }

protected:
    QByteArray readSome(std::chrono::milliseconds timeout) override
    {
        pollfd readable{ m_fromServer[0], POLLIN, 0 };
        if (::poll(&readable, 1, int(timeout.count())) <= 0)
            return {};
        char chunk[4096];
        const ssize_t n = ::read(m_fromServer[0], chunk, sizeof chunk);
        if (n <= 0) {
            m_ended = true;
            return {};
        }
        return QByteArray(chunk, n);
    }
    bool more() override { return !m_ended; }

private:
    int m_toServer[2]{ -1, -1 };
    int m_fromServer[2]{ -1, -1 };
    int m_stop[2]{ -1, -1 };
    std::unique_ptr<NativePermissionPromptBridgeServer> m_server;
    std::thread m_thread;
    int m_status = -1;
    bool m_ended = false;
};

NativePermissionPromptBridgeServer::Timing quickTiming()
{
    NativePermissionPromptBridgeServer::Timing timing;
    timing.pollInterval = 10ms;
    return timing;
}

} // namespace

TEST(PermissionBridgeEntry, FlagMustBeAWholeArgument)
{
    const QString program = u"/usr/bin/corvane"_s;
    EXPECT_TRUE(PermissionPromptBridge::isPermissionBridgeRequested({ program, u"--corvane-permission-bridge"_s }));
    EXPECT_TRUE(PermissionPromptBridge::isPermissionBridgeRequested(
        { program, u"--verbose"_s, u"--tarnwick-permission-bridge"_s, u"x"_s }));
    for (const QString &argument : { u"--corvane-permission-bridge=1"_s, u"--Corvane-Permission-Bridge"_s,
             u"--corvane-permission-bridgex"_s, u"-corvane-permission-bridge"_s })
        EXPECT_FALSE(PermissionPromptBridge::isPermissionBridgeRequested({ program, argument }))
            << argument.toStdString();

    int argc = 2;
    char program8[] = "corvane";
    char flag[] = "--corvane-permission-bridge=x";
    char *argv[] = { program8, flag, nullptr };
    EXPECT_EQ(runPermissionBridgeIfRequested(argc, argv), std::nullopt);
}

TEST(PermissionBridgeEntry, SessionIdFromTheEnvironment)
{
    using PermissionPromptBridge::resolveBridgeSessionID;
    static const QRegularExpression upperUuid(
        QRegularExpression::anchoredPattern(u"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"_s));
    const auto isFreshUuid = [](const std::optional<QString> &id) { return id && upperUuid.match(*id).hasMatch(); };

    EXPECT_EQ(resolveBridgeSessionID(u" RUN-1\n"_s, u"OLD"_s), u"RUN-1"_s);
    EXPECT_EQ(resolveBridgeSessionID(std::nullopt, u" OLD "_s), u"OLD"_s);
    EXPECT_TRUE(isFreshUuid(resolveBridgeSessionID(u"  "_s, u"OLD"_s))) << "a blank newer variable wins";
    EXPECT_TRUE(isFreshUuid(resolveBridgeSessionID(std::nullopt, std::nullopt)));
    EXPECT_NE(resolveBridgeSessionID(std::nullopt, std::nullopt), resolveBridgeSessionID(std::nullopt, std::nullopt));
    for (const QString &crafted : { u"../x"_s, u"/tmp/x"_s, u"a/b"_s, u".."_s })
        EXPECT_EQ(resolveBridgeSessionID(crafted, std::nullopt), std::nullopt) << crafted.toStdString();
    EXPECT_EQ(resolveBridgeSessionID(std::nullopt, u"../x"_s), std::nullopt);
}

// `claude` speaks Content-Length frames: the whole round of a session with one allowed and one
// denied tool call.
TEST(PermissionBridgeProcess, FramedClientGetsAllowAndDeny)
{
    const QString root = permissionBridgeRootURL();
    ProcessClient client(bridgeEnvironment(u"RUN-1"_s));

    const QByteArray initialize = frame(request(1, u"initialize"_s, { { u"protocolVersion"_s, u"2025-06-18"_s } }));
    client.write(initialize.left(9)); // the header split inside its name
    ASSERT_TRUE(waitUntil([&] { return client.unreadInput() == 0; }));
    client.write(initialize.mid(9));
    auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->framed);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 1);
    const QJsonObject initialized = reply->message.value("result"_L1).toObject();
    EXPECT_EQ(initialized.value("protocolVersion"_L1).toString(), u"2025-06-18"_s);
    EXPECT_EQ(
        initialized.value("serverInfo"_L1).toObject().value("name"_L1).toString(), u"Corvane Permission Bridge"_s);
    EXPECT_EQ(initialized.value("capabilities"_L1).toObject(), (QJsonObject{ { u"tools"_s, QJsonObject() } }));

    client.write(
        frame(request(QJsonValue::Undefined, u"notifications/initialized"_s)) + frame(request(2, u"tools/list"_s)));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 2) << "the notification got no reply";
    const QJsonArray tools = reply->message.value("result"_L1).toObject().value("tools"_L1).toArray();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.at(0).toObject().value("name"_L1).toString(), u"approval_prompt"_s);
    EXPECT_EQ(tools.at(0).toObject().value("inputSchema"_L1).toObject().value("required"_L1).toArray(),
        (QJsonArray{ u"tool_name"_s, u"input"_s }));

    // Allowed: the decision hands the input back unchanged.
    const QJsonObject writeInput{ { u"file_path"_s, u"/work/hello.txt"_s }, { u"content"_s, u"hi\n"_s } };
    client.write(frame(approvalCall(
        3, { { u"tool_name"_s, u"Write"_s }, { u"input"_s, writeInput }, { u"tool_use_id"_s, u"toolu_1"_s } })));
    auto pending = waitForPending(root, u"RUN-1"_s, 1);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].requestedToolName, u"Write"_s);
    EXPECT_EQ(pending[0].command, u"Write /work/hello.txt"_s);
    EXPECT_EQ(pending[0].toolInputJSON, uR"({"content":"hi\n","file_path":"/work/hello.txt"})"_s);
    EXPECT_FALSE(client.next(100ms)) << "no reply before the decision";
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(pending[0].id, u"RUN-1"_s, allow, root));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->framed);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 3);
    EXPECT_EQ(decisionOf(*reply), (QJsonObject{ { u"behavior"_s, u"allow"_s }, { u"updatedInput"_s, writeInput } }));
    EXPECT_FALSE(
        QFileInfo::exists(PermissionPromptBridge::permissionBridgeRequestPath(root, u"RUN-1"_s, pending[0].id)));
    EXPECT_FALSE(
        QFileInfo::exists(PermissionPromptBridge::permissionBridgeResponsePath(root, u"RUN-1"_s, pending[0].id)));

    // Denied, with a text id that comes back as it was.
    client.write(frame(approvalCall(u"four"_s,
        { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject{ { u"command"_s, u"rm -rf build"_s } } } })));
    pending = waitForPending(root, u"RUN-1"_s, 1);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].command, u"rm -rf build"_s);
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(pending[0].id, u"RUN-1"_s, deny, root));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message.value("id"_L1).toString(), u"four"_s);
    EXPECT_EQ(decisionOf(*reply),
        (QJsonObject{ { u"behavior"_s, u"deny"_s }, { u"message"_s, u"Permission denied in Corvane."_s } }));

    client.closeInput();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_FALSE(sessionFoldersExist(u"RUN-1"_s));
    EXPECT_TRUE(client.unread().isEmpty());
}

// A client that speaks JSON lines gets lines back, every method its answer, and silence where no
// answer is due; the ping at the end marks that nothing else came.
TEST(PermissionBridgeProcess, LineClientGetsAnAnswerForEveryMethod)
{
    ProcessClient client(bridgeEnvironment(u"RUN-2"_s), { u"--tarnwick-permission-bridge"_s });
    client.write("this is not json\n" + line(request(1, u"ping"_s)));
    auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->framed);
    EXPECT_EQ(
        reply->message, (QJsonObject{ { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 }, { u"result"_s, QJsonObject() } }));

    struct Exchange {
        QJsonObject message;
        std::optional<QJsonValue> replyId; // none: no reply is due
        int errorCode = 0;
        QString errorMessage = {};
    };
    const QJsonValue none = QJsonValue::Undefined;
    const std::vector<Exchange> script{
        { request(none, u"initialize"_s, { { u"protocolVersion"_s, 5 } }), QJsonValue(QJsonValue::Null) },
        { request(none, u"notifications/initialized"_s), std::nullopt },
        { request(none, u"resources/list"_s), std::nullopt },
        { approvalCall(none, { { u"tool_name"_s, u"Write"_s } }), std::nullopt },
        { QJsonObject{ { u"id"_s, 9 }, { u"result"_s, QJsonObject() } }, std::nullopt },
        { QJsonObject{ { u"id"_s, 9 }, { u"method"_s, 12 } }, std::nullopt },
        { request(2, u"resources/list"_s), QJsonValue(2), -32601, u"Method not found"_s },
        { request(QJsonValue::Null, u"Ping"_s), QJsonValue(QJsonValue::Null), -32601, u"Method not found"_s },
        { request(3, u"tools/call"_s, { { u"name"_s, u"other_tool"_s } }), QJsonValue(3), -32601, u"Unknown tool"_s },
        { request(4, u"tools/call"_s), QJsonValue(4), -32602, u"Invalid tool call payload"_s },
        { request(5, u"tools/call"_s, { { u"name"_s, 7 } }), QJsonValue(5), -32602, u"Invalid tool call payload"_s },
        { request(6, u"ping"_s), QJsonValue(6) },
    };
    QByteArray all;
    for (const Exchange &exchange : script)
        all += line(exchange.message);
    client.write(all);
    for (const Exchange &exchange : script) {
        if (!exchange.replyId)
            continue;
        reply = client.next();
        ASSERT_TRUE(reply) << line(exchange.message).toStdString();
        EXPECT_FALSE(reply->framed);
        EXPECT_EQ(reply->message.value("id"_L1), *exchange.replyId) << line(exchange.message).toStdString();
        EXPECT_EQ(errorCode(*reply), exchange.errorCode) << line(exchange.message).toStdString();
        EXPECT_EQ(errorMessage(*reply), exchange.errorMessage);
    }
    EXPECT_TRUE(PermissionPromptBridge::loadPendingPermissionBridgeRequests(permissionBridgeRootURL()).isEmpty())
        << "a tools/call without an id makes no request";

    // A frame switches the replies to frames for good.
    client.write(frame(request(7, u"ping"_s)));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->framed);
    client.write(line(request(8, u"ping"_s)));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->framed);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 8);

    client.closeInput();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(client.unread().isEmpty());
}

TEST(PermissionBridgeProcess, OlderSessionVariableIsUsed)
{
    ProcessClient client(bridgeEnvironment(std::nullopt, u"OLD-RUN"_s));
    client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject() } })));
    EXPECT_EQ(waitForPending(permissionBridgeRootURL(), u"OLD-RUN"_s, 1).size(), 1);
}

TEST(PermissionBridgeProcess, CraftedSessionIdIsRefused)
{
    for (const QString &crafted : { u"../../outside"_s, TestEnvironment::scratchHome() + u"/abs"_s }) {
        ProcessClient client(bridgeEnvironment(crafted));
        client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s } })));
        client.closeInput();
        EXPECT_EQ(client.exitCode(), 1);
        EXPECT_FALSE(client.next(100ms)) << "nothing on standard output";
        EXPECT_FALSE(QFileInfo::exists(permissionBridgeRootURL())) << "nothing written";
    }
}

TEST(PermissionBridgeProcess, ClosingInputWhileWaitingEndsTheBridge)
{
    const QString root = permissionBridgeRootURL();
    // Left over by an earlier bridge of the same session: cleared at start.
    const QString leftOver = TestEnvironment::writeFile(
        root + u"/responses/RUN-3/OLD.json"_s, R"({"behavior":"allow","requestID":"OLD"})");
    ProcessClient client(bridgeEnvironment(u"RUN-3"_s));
    client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject() } })));
    ASSERT_EQ(waitForPending(root, u"RUN-3"_s, 1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(leftOver));

    client.closeInput();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_FALSE(sessionFoldersExist(u"RUN-3"_s));
}

// `claude` ends its MCP servers with a signal rather than by closing their input.
TEST(PermissionBridgeProcess, SignalWhileWaitingEndsTheBridgeCleanly)
{
    const QString root = permissionBridgeRootURL();
    for (const int signal : { SIGINT, SIGTERM }) {
        const QString session = u"SIGNALLED-"_s + QString::number(signal);
        ProcessClient client(bridgeEnvironment(session));
        client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject() } })));
        ASSERT_EQ(waitForPending(root, session, 1).size(), 1);

        ASSERT_EQ(::kill(pid_t(client.processId()), signal), 0);
        EXPECT_EQ(client.exitCode(), 0) << signal;
        EXPECT_FALSE(sessionFoldersExist(session)) << "no request is left pending";
    }
}

TEST(PermissionBridgeServer, UnansweredRequestTimesOut)
{
    NativePermissionPromptBridgeServer::Timing timing = quickTiming();
    timing.decisionTimeout = 200ms;
    InProcessClient client(u"RUN-4"_s, timing);
    client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject() } })));
    auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(errorCode(*reply), -32000);
    EXPECT_EQ(errorMessage(*reply), u"Permission bridge response timed out"_s);
    EXPECT_TRUE(waitForPending(permissionBridgeRootURL(), u"RUN-4"_s, 0, 0ms).isEmpty()) << "the request is withdrawn";

    client.write(line(request(2, u"ping"_s)));
    reply = client.next();
    ASSERT_TRUE(reply) << "the bridge serves on";
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 2);
    EXPECT_EQ(client.finish(), 0);
}

TEST(PermissionBridgeServer, UnacceptableDecisionIsWaitedPast)
{
    const QString root = permissionBridgeRootURL();
    InProcessClient client(u"RUN-5"_s, quickTiming());
    client.write(line(approvalCall(1, { { u"tool_name"_s, u"  Bash \n"_s } })));
    const auto pending = waitForPending(root, u"RUN-5"_s, 1);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].requestedToolName, u"Bash"_s);
    EXPECT_EQ(pending[0].command, u"Bash"_s);
    EXPECT_EQ(pending[0].toolInputJSON, std::nullopt);

    const QString decision = PermissionPromptBridge::permissionBridgeResponsePath(root, u"RUN-5"_s, pending[0].id);
    TestEnvironment::writeFile(decision, R"({"behavior":"Allow","requestID":")" + pending[0].id.toUtf8() + "\"}");
    EXPECT_FALSE(client.next(200ms));
    EXPECT_TRUE(QFileInfo::exists(decision)) << "an unacceptable decision is left alone";

    // A ping sent while the bridge waits is answered after the decision.
    client.write(line(request(2, u"ping"_s)));
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(pending[0].id, u"RUN-5"_s, allow, root));
    auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 1);
    EXPECT_EQ(decisionOf(*reply), (QJsonObject{ { u"behavior"_s, u"allow"_s } }));
    reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message.value("id"_L1).toInt(), 2);
    EXPECT_EQ(client.finish(), 0);
}

TEST(PermissionBridgeServer, WaitingRequestSurvivesTheStaleSweep)
{
    const QString root = permissionBridgeRootURL();
    NativePermissionPromptBridgeServer::Timing timing = quickTiming();
    timing.keepAliveInterval = 20ms;
    InProcessClient client(u"RUN-6"_s, timing);
    client.write(line(approvalCall(1, { { u"tool_name"_s, u"Bash"_s }, { u"input"_s, QJsonObject() } })));
    ASSERT_EQ(waitForPending(root, u"RUN-6"_s, 1).size(), 1);

    // Make the session look a day old, then wait until the bridge has refreshed it.
    const QString folder = root + u"/requests/RUN-6"_s;
    const timespec old{ ::time(nullptr) - 86400, 0 };
    const timespec times[2]{ old, old };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    waitUntil([&] { return QFileInfo(folder).lastModified().secsTo(QDateTime::currentDateTime()) <= 3600; }, 20s);

    PermissionPromptBridge::removeStalePermissionBridgeFiles(root, 43200s);
    const auto pending = waitForPending(root, u"RUN-6"_s, 1, 0ms);
    ASSERT_EQ(pending.size(), 1);
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(pending[0].id, u"RUN-6"_s, deny, root));
    const auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(decisionOf(*reply).value("behavior"_L1).toString(), u"deny"_s);
}

TEST(PermissionBridgeServer, UnwritableRequestIsAnError)
{
    const QString root = permissionBridgeRootURL();
    InProcessClient client(u"RUN-7"_s, quickTiming());
    client.write(line(request(1, u"ping"_s)));
    ASSERT_TRUE(client.next()); // the bridge has cleared its session by now
    TestEnvironment::writeFile(root + u"/requests/RUN-7"_s, "a file where the session folder goes");

    client.write(line(approvalCall(2, { { u"tool_name"_s, u"Bash"_s } })));
    const auto reply = client.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(errorCode(*reply), -32000);
    EXPECT_EQ(errorMessage(*reply), u"Failed to write permission request"_s);
}

TEST(PermissionBridgeServer, UnpreparableFoldersEndTheBridgeAtOnce)
{
    const QString blocker = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/blocker"_s, "x");
    InProcessClient client(u"RUN-8"_s, quickTiming(), blocker + u"/permission-bridge"_s);
    client.write(line(request(1, u"ping"_s)));
    EXPECT_FALSE(client.next(5s)) << "nothing is served";
    EXPECT_EQ(client.finish(), 1);
}
