#include "agents/codex/kimi_modal_responses_bridge.h"
#include "bridge_client.h"
#include "json_literal.h"
#include "peers_test_support.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;
using BridgeClient::Answer;

// The bridge over real loopback connections, with the chat-completions mock as the hosted
// endpoint. Every test runs with the bridge's diagnostics on and fails when a token or credential
// shows up in them.

namespace {

const QString tokenID = u"ak-test-token-id-5f1c"_s;
const QString tokenSecret = u"as-test-token-secret-9e2d"_s;

const QByteArray codexRequest = R"({"model":"moonshotai/Kimi-K3","instructions":"Be brief.","stream":true,
    "input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"say hello"}]}]})";

class BridgeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG", "1");
        m_log = std::make_unique<CapturedLog>();
    }

    void TearDown() override
    {
        for (auto &bridge : m_bridges)
            bridge->stop();
        if (const auto leak = m_log->firstLeak(m_secrets))
            ADD_FAILURE() << "a secret was logged: " << m_log->lines().join(u'\n').toStdString();
        const QString mockLog = readText(TestEnvironment::scratchHome() + u"/upstream/requests.jsonl"_s);
        EXPECT_FALSE(mockLog.contains(tokenSecret) || mockLog.contains(tokenID)) << "the mock logged a credential";
        m_log.reset();
        qunsetenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG");
    }

    // A started bridge; its tokens join the secrets that must not be logged.
    Bridge &startBridge(bool reasoning = false)
    {
        return startBridge(Bridge::Configuration{ tokenID, tokenSecret, reasoning });
    }
    Bridge &startBridge(const Bridge::Configuration &configuration)
    {
        auto bridge = std::make_unique<Bridge>(configuration);
        const auto started = bridge->start();
        EXPECT_TRUE(started) << (started ? "" : userMessage(started.error()).toStdString());
        m_base = started.value_or(QString());
        m_secrets << bridge->routeToken() << bridge->authorizationToken();
        m_bridges.push_back(std::move(bridge));
        return *m_bridges.back();
    }

    // The chat-completions mock as the hosted endpoint.
    void startUpstream(const MockServer::Options &options)
    {
        auto mock = MockServer::start(
            MockServer::Api::ChatCompletions, TestEnvironment::scratchHome() + u"/upstream"_s, options);
        ASSERT_TRUE(mock) << mock.error().toStdString();
        m_mock = std::move(*mock);
        UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, m_mock->baseUrl());
    }

    // codexRequest through a fresh bridge to a mock started with these arguments, which is stopped
    // afterwards.
    Answer postThroughUpstream(const QStringList &mockArguments)
    {
        startUpstream({ .arguments = mockArguments });
        startBridge();
        const Answer answer = post(codexRequest);
        m_mock.reset();
        return answer;
    }

    QString bearer() const { return u"Bearer "_s + m_bridges.back()->authorizationToken(); }

    Answer post(const QByteArray &body, const QString &route = u"/responses"_s)
    {
        return BridgeClient::exchange(BridgeClient::portOf(m_base),
            BridgeClient::request(u"POST"_s, BridgeClient::pathOf(m_base) + route, bearer(), body));
    }

    QStringList m_secrets{ tokenID, tokenSecret };
    std::unique_ptr<CapturedLog> m_log;
    std::vector<std::unique_ptr<Bridge>> m_bridges;
    std::unique_ptr<MockServer> m_mock;
    QString m_base;
};

} // namespace

TEST_F(BridgeTest, StartGivesALoopbackAddressAndFreshTokens)
{
    const Bridge &first = startBridge();
    const QString firstBase = m_base;
    const Bridge &second = startBridge();
    static const QRegularExpression address(u"^http://127\\.0\\.0\\.1:(\\d+)/([0-9a-f-]{36})/v1$"_s);
    const auto match = address.match(firstBase);
    ASSERT_TRUE(match.hasMatch()) << firstBase.toStdString();
    EXPECT_EQ(match.captured(2), first.routeToken());
    EXPECT_NE(first.routeToken(), second.routeToken());
    EXPECT_NE(first.authorizationToken(), second.authorizationToken());
    EXPECT_NE(first.routeToken(), first.authorizationToken());
    EXPECT_TRUE(m_log->lines().join(u'\n').contains(u"listener ready on port "_s + match.captured(1)));

    m_bridges.front()->stop();
    m_bridges.front()->stop();
    EXPECT_EQ(BridgeClient::exchange(BridgeClient::portOf(firstBase), "GET / HTTP/1.1\r\n\r\n").status, 0)
        << "nothing listens after stop";
}

TEST_F(BridgeTest, RoutesAndRefusals)
{
    startBridge();
    const QString prefix = BridgeClient::pathOf(m_base);
    const QString models = u"{\"models\":[]}"_s;
    const struct {
        const char *name;
        QByteArray request;
        int status;
        QString answer; // the error message, or the whole body of a 200
        QString logLine;
    } cases[] = {
        { "ModelsWithAQuery", BridgeClient::request(u"GET"_s, prefix + u"/models?client=codex"_s, bearer()), 200,
            models, u"sending local HTTP 200"_s },
        { "HeaderNameInCapitals",
            "GET " + prefix.toUtf8() + "/models HTTP/1.1\r\nAUTHORIZATION: " + bearer().toUtf8() + "\r\n\r\n", 200,
            models, {} },
        { "NoRouteToken", BridgeClient::request(u"POST"_s, u"/v1/responses"_s, bearer(), codexRequest), 401,
            u"The local Kimi K3 Modal adapter rejected the request."_s, u"rejected request route=false auth=true"_s },
        { "LowerCaseScheme",
            BridgeClient::request(u"GET"_s, prefix + u"/models"_s, bearer().replace(u"Bearer"_s, u"bearer"_s)), 401,
            u"The local Kimi K3 Modal adapter rejected the request."_s, u"rejected request route=true auth=false"_s },
        { "NoAuthorization", BridgeClient::request(u"GET"_s, prefix + u"/models"_s, {}), 401,
            u"The local Kimi K3 Modal adapter rejected the request."_s, {} },
        { "TokenWithATrailingSpace", BridgeClient::request(u"GET"_s, prefix + u"/models"_s, bearer() + u"x"_s), 401,
            u"The local Kimi K3 Modal adapter rejected the request."_s, {} },
        { "PostToModels", BridgeClient::request(u"POST"_s, prefix + u"/models"_s, bearer(), "{}"), 404, u"Not found."_s,
            u"sending local HTTP 404"_s },
        { "GetOfResponses", BridgeClient::request(u"GET"_s, prefix + u"/responses"_s, bearer()), 404, u"Not found."_s,
            {} },
        { "BarePrefix", BridgeClient::request(u"GET"_s, prefix, bearer()), 404, u"Not found."_s, {} },
        { "BodyThatIsAnArray", BridgeClient::request(u"POST"_s, prefix + u"/responses"_s, bearer(), "[1]"), 400,
            u"Codex sent an invalid Responses request."_s, {} },
        { "BodyThatIsNotJson", BridgeClient::request(u"POST"_s, prefix + u"/responses"_s, bearer(), "{"), 400,
            u"Codex sent an invalid Responses request."_s, {} },
        { "BadContentLength", "POST " + prefix.toUtf8() + "/responses HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n{}", 400,
            u"The Kimi K3 Modal adapter received an invalid Content-Length."_s, {} },
    };
    for (const auto &test : cases) {
        const Answer answer = BridgeClient::exchange(BridgeClient::portOf(m_base), test.request);
        EXPECT_EQ(answer.status, test.status) << test.name;
        EXPECT_EQ(test.status == 200 ? QString::fromUtf8(answer.body) : answer.errorMessage(), test.answer)
            << test.name;
        if (test.status != 200) {
            EXPECT_EQ(QJsonDocument::fromJson(answer.body).object(), Bridge::errorBody(test.answer)) << test.name;
        }
        EXPECT_TRUE(answer.head.contains("Content-Length: " + QByteArray::number(answer.body.size()))) << test.name;
        if (!test.logLine.isEmpty()) {
            EXPECT_TRUE(m_log->lines().join(u'\n').contains(test.logLine)) << test.name;
        }
    }
    // Paths are logged without the route token.
    EXPECT_TRUE(m_log->lines().join(u'\n').contains(u"received GET /<route>/v1/models?client=codex"_s));
}

TEST_F(BridgeTest, ARequestCutShortGetsItsAnswerAndTheBridgeGoesOn)
{
    startBridge();
    const quint16 port = BridgeClient::portOf(m_base);
    const QByteArray full
        = BridgeClient::request(u"POST"_s, BridgeClient::pathOf(m_base) + u"/responses"_s, bearer(), "[1, 2]");
    // The body short of its length, then the end of sending; a head short of its end; and a
    // connection that sends nothing.
    for (const QByteArray &sent : { full.chopped(3), full.first(20), QByteArray() }) {
        const Answer answer = BridgeClient::exchange(port, sent, true);
        EXPECT_EQ(answer.status, 400) << sent.size();
        EXPECT_EQ(answer.errorMessage(), u"The Kimi K3 Modal adapter received an incomplete request."_s);
    }
    // A connection that keeps an unfinished request open holds up no other.
    QTcpSocket held;
    held.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(held.waitForConnected(10'000));
    held.write(full.first(20));
    ASSERT_TRUE(held.waitForBytesWritten(10'000));
    EXPECT_EQ(BridgeClient::exchange(port, full).errorMessage(), u"Codex sent an invalid Responses request."_s);
}

// The route and the bearer are checked as soon as the head has arrived: a caller without them is
// refused before it sends its body (which the bridge would otherwise hold, up to 16 MB), while a
// caller with them is waited for.
TEST_F(BridgeTest, TheTokenIsCheckedFromTheHeadBeforeTheBody)
{
    startBridge();
    const quint16 port = BridgeClient::portOf(m_base);
    const QByteArray body(8 * 1024 * 1024, 'x');
    const auto head = [&](const QString &authorization) {
        const QByteArray request
            = BridgeClient::request(u"POST"_s, BridgeClient::pathOf(m_base) + u"/responses"_s, authorization, body);
        return request.first(request.indexOf("\r\n\r\n") + 4);
    };
    const Answer refused = BridgeClient::exchange(port, head(u"Bearer not-the-token"_s));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.errorMessage(), u"The local Kimi K3 Modal adapter rejected the request."_s);

    QTcpSocket admitted;
    admitted.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(admitted.waitForConnected(10'000));
    admitted.write(head(bearer()));
    ASSERT_TRUE(admitted.waitForBytesWritten(10'000));
    EXPECT_FALSE(admitted.waitForReadyRead(500)) << "the body is awaited";
    EXPECT_EQ(admitted.state(), QAbstractSocket::ConnectedState);
}

namespace {

// Connections to the bridge, each opened and given its first bytes.
std::vector<std::unique_ptr<QTcpSocket>> openConnections(quint16 port, int count, const QByteArray &first)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(10'000));
        socket->write(first);
        EXPECT_TRUE(socket->waitForBytesWritten(10'000));
        sockets.push_back(std::move(socket));
    }
    return sockets;
}

qsizetype linesSaying(const CapturedLog &log, const QString &text)
{
    const QStringList lines = log.lines();
    return std::ranges::count_if(lines, [&](const QString &line) { return line.contains(text); });
}

qsizetype connectedCount(const std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    return std::ranges::count_if(
        sockets, [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; });
}

} // namespace

// Connections past the limit are refused at once; a connection whose head showed the tokens and
// that then stops sending before its body is whole is closed after the idle time, which frees its
// place.
TEST_F(BridgeTest, OpenConnectionsAreCappedAndIdleOnesClosed)
{
    startBridge({ .tokenID = tokenID,
        .tokenSecret = tokenSecret,
        .idleTimeLimit = std::chrono::milliseconds(2000),
        .connectionLimit = 3 });
    const quint16 port = BridgeClient::portOf(m_base);
    const QByteArray models = BridgeClient::request(u"GET"_s, BridgeClient::pathOf(m_base) + u"/models"_s, bearer());
    const QByteArray post
        = BridgeClient::request(u"POST"_s, BridgeClient::pathOf(m_base) + u"/responses"_s, bearer(), codexRequest);

    const auto held = openConnections(port, 3, post.first(post.indexOf("\r\n\r\n") + 4));
    ASSERT_TRUE(waitUntil([&] { return linesSaying(*m_log, u"admitted a request head"_s) == 3; }));
    EXPECT_EQ(BridgeClient::exchange(port, models).status, 503);
    for (const auto &socket : held) {
        EXPECT_TRUE(socket->state() != QAbstractSocket::ConnectedState || socket->waitForDisconnected(30'000))
            << "an idle connection is closed";
    }
    EXPECT_EQ(BridgeClient::exchange(port, models).status, 200);
}

// Any local program can open connections and trickle bytes into them. Those that have not shown the
// tokens hold no more than their own few places however many they are (a new one closes the one
// that has waited longest), and each is closed when its whole head has not come within the head
// time, though a byte keeps coming: Codex's requests go through meanwhile.
TEST_F(BridgeTest, ConnectionsThatTrickleTheirHeadHoldNoPlaceOfCodex)
{
    startBridge({ .tokenID = tokenID,
        .tokenSecret = tokenSecret,
        .headTimeLimit = std::chrono::milliseconds(1500),
        .connectionLimit = 6,
        .unadmittedConnectionLimit = 3 });
    const quint16 port = BridgeClient::portOf(m_base);
    const QByteArray models = BridgeClient::request(u"GET"_s, BridgeClient::pathOf(m_base) + u"/models"_s, bearer());

    const auto slow
        = openConnections(port, 10, "GET " + BridgeClient::pathOf(m_base).toUtf8() + "/models HTTP/1.1\r\nX-Slow: ");
    ASSERT_TRUE(waitUntil([&] { return linesSaying(*m_log, u"accepted connection"_s) == 10; }));
    EXPECT_EQ(BridgeClient::exchange(port, models).status, 200) << "a place is left for Codex";
    EXPECT_TRUE(waitUntil([&] { return connectedCount(slow) <= 3; })) << connectedCount(slow) << " held";

    QElapsedTimer sinceByte;
    sinceByte.start();
    EXPECT_TRUE(waitUntil(
        [&] {
            if (sinceByte.elapsed() >= 100) {
                for (const auto &socket : slow)
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->write("a");
                sinceByte.restart();
            }
            return connectedCount(slow) == 0;
        },
        std::chrono::seconds(30)))
        << connectedCount(slow) << " connections trickling their head are still open";
    EXPECT_EQ(BridgeClient::exchange(port, models).status, 200);
}

TEST_F(BridgeTest, StreamsTheUpstreamAnswerAsResponsesEvents)
{
    startUpstream(
        { .arguments = { u"--text"_s, u"Hello from Kimi."_s, u"--chunk"_s, u"5"_s }, .keepRequestBodies = true });
    startBridge(true);
    const Answer answer = post(codexRequest);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_TRUE(answer.head.contains("Content-Type: text/event-stream"));
    const QStringList names = answer.eventNames();
    ASSERT_GE(names.size(), 6);
    EXPECT_EQ(names.first(), u"response.created"_s);
    EXPECT_EQ(names.last(), u"response.completed"_s);
    QString streamed;
    for (const Answer::Event &event : answer.events()) {
        if (event.name == "response.output_text.delta"_L1)
            streamed += event.data.value("delta"_L1).toString();
    }
    EXPECT_EQ(streamed, u"Hello from Kimi."_s);
    EXPECT_EQ(names.count(u"response.output_text.delta"_s), 4);

    // Upstream: one translated request, with both credentials as headers.
    const QList<QJsonObject> requests = m_mock->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().value("path"_L1).toString(), u"/v1/chat/completions"_s);
    const QJsonArray headers = requests.first().value("header_names"_L1).toArray();
    EXPECT_TRUE(headers.contains(u"modal-key"_s) && headers.contains(u"modal-secret"_s));
    const QJsonObject sent = m_mock->requestBodies().value(0);
    EXPECT_EQ(sent, Bridge::chatCompletionsBody(QJsonDocument::fromJson(codexRequest).object(), true));
    const QString log = m_log->lines().join(u'\n');
    for (const QString &line : { u"forwarding Responses request to Modal"_s, u"Modal stream connected"_s,
             u"Modal stream completed (finish_reason=stop)"_s })
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(m_bridges.back()->upstreamRejectedCredentials());
}

TEST_F(BridgeTest, UpstreamFailuresReachCodexAsJsonErrors)
{
    const QString denied = u"Kimi K3 Modal rejected the saved Modal credentials."_s;
    const struct {
        const char *name;
        QStringList mockArguments;
        int status;
        QString message;
        bool credentialsRejected;
    } cases[] = {
        { "ForbiddenWithAMessage",
            { u"--scenario"_s, u"error"_s, u"--error-status"_s, u"403"_s, u"--error-body"_s,
                uR"({"error":{"message":"token revoked"}})"_s },
            403, denied + u" token revoked"_s, true },
        { "ServerErrorWithoutABody", { u"--scenario"_s, u"error"_s, u"--error-body"_s, QString() }, 500,
            u"Kimi K3 Modal returned HTTP 500."_s, false },
        { "BlankMessage",
            { u"--scenario"_s, u"error"_s, u"--error-status"_s, u"429"_s, u"--error-body"_s,
                uR"({"message":"   "})"_s },
            429, uR"(Kimi K3 Modal returned HTTP 429. {"message":"   "})"_s, false },
        { "WrongCredentials", { u"--credentials-file"_s, u"credentials.json"_s }, 401,
            denied + u" Invalid Modal credentials."_s, true },
    };
    for (const auto &test : cases) {
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/upstream/credentials.json"_s,
            R"({"key":"another id","secret":"another secret"})");
        const Answer answer = postThroughUpstream(test.mockArguments);
        EXPECT_EQ(answer.status, test.status) << test.name;
        EXPECT_EQ(answer.errorMessage(), test.message) << test.name;
        EXPECT_EQ(m_bridges.back()->upstreamRejectedCredentials(), test.credentialsRejected) << test.name;
        EXPECT_TRUE(m_log->lines().join(u'\n').contains(u"Modal returned HTTP %1"_s.arg(test.status))) << test.name;
    }
}

TEST_F(BridgeTest, HowTheUpstreamStreamEndsDecidesTheTurn)
{
    const QString incomplete = u"The Kimi K3 Modal stream closed before the reply finished. The turn is incomplete."_s;
    const struct {
        const char *name;
        QStringList mockArguments;
        QString lastEvent;
        QString failure;
    } cases[] = {
        { "StopWithoutDone", { u"--no-done"_s }, u"response.completed"_s, {} },
        { "NeitherReasonNorDone", { u"--no-done"_s, u"--finish-reason"_s, u"none"_s }, u"response.failed"_s,
            incomplete },
        { "CutOffAtTheTokenLimit", { u"--finish-reason"_s, u"length"_s }, u"response.failed"_s,
            *Bridge::finishFailureText(u"length"_s, true) },
    };
    for (const auto &test : cases) {
        const Answer answer = postThroughUpstream(test.mockArguments);
        ASSERT_EQ(answer.status, 200) << test.name;
        ASSERT_FALSE(answer.events().isEmpty()) << test.name;
        const Answer::Event last = answer.events().last();
        EXPECT_EQ(last.name, test.lastEvent) << test.name;
        EXPECT_EQ(last.data.value("response"_L1).toObject().value("error"_L1).toObject().value("message"_L1).toString(),
            test.failure)
            << test.name;
    }
}

TEST_F(BridgeTest, AnUnusableEndpointIsAnsweredWithoutSendingTheCredentials)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 unused = closed.serverPort();
    closed.close();
    const struct {
        const char *name;
        QString setting;
        int status;
        QString messageStart;
    } cases[] = {
        { "NothingListens", u"http://127.0.0.1:%1"_s.arg(unused), 502, u"Kimi K3 Modal request failed: "_s },
        { "PlainHttpElsewhere", u"http://kimi.example.org"_s, 500, u"The Kimi K3 Modal endpoint is invalid."_s },
    };
    for (const auto &test : cases) {
        UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, test.setting);
        startBridge();
        const Answer answer = post(codexRequest);
        EXPECT_EQ(answer.status, test.status) << test.name;
        EXPECT_TRUE(answer.errorMessage().startsWith(test.messageStart))
            << test.name << ": " << answer.errorMessage().toStdString();
    }
}
