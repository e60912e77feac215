#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "usage/claude_data_loader.h"
#include "usage/claude_usage_endpoint.h"
#include "usage_test_support.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeUsageEndpoint;

namespace {

const ClaudePlan maxPlan{ ClaudePlanType::Max5, u"Max 5x"_s };

struct AnswerCase {
    const char *name;
    int status;
    const char *body;
    Result expected;
};

class Answers : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(Answers, AreClassified)
{
    EXPECT_EQ(classifyResponse(GetParam().status, QByteArray(GetParam().body), maxPlan), GetParam().expected);
}

Snapshot snapshot(int session, int weekly, bool active, std::optional<QDateTime> sessionReset = std::nullopt,
    std::optional<QDateTime> weeklyReset = std::nullopt)
{
    return { session, weekly, active, sessionReset, weeklyReset, maxPlan };
}

INSTANTIATE_TEST_SUITE_P(ClaudeUsageEndpoint, Answers,
    testing::Values(
        AnswerCase{ "BothWindows", 200,
            R"({"five_hour":{"utilization":12.5,"resets_at":"2025-03-08T14:00:00.250+00:00"},"seven_day":{"utilization":40,"resets_at":"2025-03-12T00:00:00Z"}})",
            Success{ snapshot(13, 40, true, utc("2025-03-08T14:00:00.250Z"), utc("2025-03-12T00:00:00Z")) } },
        AnswerCase{ "NoFiveHourWindow", 200, R"({"five_hour":null,"seven_day":{"utilization":3}})",
            Success{ snapshot(0, 3, false) } },
        AnswerCase{ "BothNull", 200, R"({"five_hour":null,"seven_day":null})", Success{ snapshot(0, 0, false) } },
        AnswerCase{ "StringUtilization", 200, R"({"five_hour":{"utilization":" 99.5 ","resets_at":""}})",
            Success{ snapshot(100, 0, true) } },
        AnswerCase{ "UnreadableReset", 200, R"({"five_hour":{"utilization":-4,"resets_at":"tomorrow"}})",
            Success{ snapshot(0, 0, true) } },
        AnswerCase{ "EmptyObject", 200, "{}", Unavailable{} },
        AnswerCase{ "NeitherWindow", 200, R"({"extra_usage":{}})", Unavailable{} },
        AnswerCase{
            "WindowWithoutUtilization", 200, R"({"five_hour":{},"seven_day":{"utilization":3}})", Unavailable{} },
        AnswerCase{ "NonNumericUtilization", 200, R"({"five_hour":{"utilization":"lots"}})", Unavailable{} },
        AnswerCase{ "NotJSON", 200, "<html>", Unavailable{} }, AnswerCase{ "Array", 200, "[]", Unavailable{} },
        AnswerCase{ "Unauthorized", 401, "", AuthInvalid{} }, AnswerCase{ "Forbidden", 403, "{}", AuthInvalid{} },
        AnswerCase{ "ServerErrorNamingTheToken", 500, R"({"error":"OAuth Token Expired"})", AuthInvalid{} },
        AnswerCase{ "ServerError", 500, R"({"error":"overloaded"})", Unavailable{} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeUsageEndpoint, Utilization_IsAWholeClampedPercent)
{
    EXPECT_EQ(utilizationPercent(QJsonValue(37.5)), 38);
    EXPECT_EQ(utilizationPercent(QJsonValue(-4)), 0);
    EXPECT_EQ(utilizationPercent(QJsonValue(140)), 100);
    EXPECT_EQ(utilizationPercent(QJsonValue(u"nan"_s)), std::nullopt);
    EXPECT_EQ(utilizationPercent(QJsonValue(true)), std::nullopt);
    EXPECT_EQ(utilizationPercent(QJsonValue()), std::nullopt);
}

TEST(ClaudeUsageEndpoint, Credentials_NeedANonEmptyToken)
{
    EXPECT_FALSE(parseCredentials(R"({"claudeAiOauth":{"subscriptionType":"max"}})"));
    EXPECT_FALSE(parseCredentials(R"({"claudeAiOauth":{"accessToken":""}})"));
    EXPECT_FALSE(parseCredentials(R"({"accessToken":"t"})"));
    const auto credentials = parseCredentials("\n "
                                              R"({"claudeAiOauth":{"accessToken":"t","rateLimitTier":7}})"
                                              "\n");
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->accessToken, u"t"_s);
    EXPECT_EQ(credentials->rateLimitTier, std::nullopt);
    EXPECT_EQ(credentialServiceName(std::nullopt), u"Claude Code-credentials"_s);
    EXPECT_EQ(credentialServiceName(u"/tmp/account-two"_s), u"Claude Code-credentials-ade26fe7"_s);
}

TEST(ClaudeUsageEndpoint, UsageUrl_KeepsTheTokenOffPlainConnectionsToOtherHosts)
{
    EXPECT_EQ(usageUrl(u"https://api.example.com"_s), QUrl(u"https://api.example.com/api/oauth/usage"_s));
    EXPECT_EQ(usageUrl(u"https://api.example.com/v/"_s), QUrl(u"https://api.example.com/v/api/oauth/usage"_s));
    EXPECT_EQ(usageUrl(u"http://127.0.0.1:8080"_s), QUrl(u"http://127.0.0.1:8080/api/oauth/usage"_s));
    for (const QString &refused : { u"http://api.example.com"_s, u"https://user:secret@api.example.com"_s,
             u"https://api.example.com?x=1"_s, u"ftp://127.0.0.1"_s, u"api.example.com"_s, u"not a url"_s })
        EXPECT_EQ(usageUrl(refused), std::nullopt) << refused.toStdString();
}

// A loopback stand-in for the usage endpoint: answers every request with the scripted status and
// body, and keeps the requests it saw.
class UsageServer : public QObject
{
public:
    UsageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    requests.append(m_buffers.take(socket));
                    socket->write("HTTP/1.1 " + QByteArray::number(status)
                        + " Status\r\nContent-Type: application/json\r\n" + "Content-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const { return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()); }

    int status = 200;
    QByteArray body
        = R"({"five_hour":{"utilization":42,"resets_at":"2025-03-08T14:00:00Z"},"seven_day":{"utilization":7}})";
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Everything Qt logs while a test runs, to show that the token is never among it.
QStringList g_logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

class UsageEndpointClient : public UsageLogsTest
{
protected:
    void SetUp() override
    {
        UsageLogsTest::SetUp();
        UserDefaults::setValue(Preferences::claudeUsageBaseAddress.key, server.address());
        writeCredentials();
        g_logged.clear();
        m_previousHandler = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        for (const QString &message : std::as_const(g_logged))
            EXPECT_FALSE(message.contains(QLatin1StringView(token))) << "the token was logged";
        UsageLogsTest::TearDown();
    }
    static void writeCredentials(const QByteArray &content = R"({"claudeAiOauth":{"accessToken":")" + QByteArray(token)
            + R"(","subscriptionType":"max","rateLimitTier":"default_claude_max_20x"}})")
    {
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/.credentials.json"_s, content);
    }
    template <typename T> T await(QFuture<T> future)
    {
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }
    Result fetch(qint64 maxAge) { return await(loader.fetchOAuthUsage(std::nullopt, maxAge)); }

    static constexpr const char *token = "sk-ant-oat01-test-token";
    UsageServer server;
    VirtualClock clock{ utc("2025-03-08T12:00:00Z") };
    ClaudeDataLoader loader{ clock };

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(UsageEndpointClient, AsksWithTheTokenAndServesTheAnswerFromTheCacheForItsAge)
{
    const Result first = fetch(60);
    ASSERT_TRUE(std::holds_alternative<Success>(first));
    const Snapshot &answer = std::get<Success>(first).snapshot;
    EXPECT_EQ(std::pair(answer.sessionPercent, answer.weeklyPercent), std::pair(42, 7));
    EXPECT_EQ(answer.plan, (ClaudePlan{ ClaudePlanType::Max20, u"Max 20x"_s }));
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray request = server.requests.first();
    EXPECT_TRUE(request.startsWith("GET /api/oauth/usage HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("Authorization: Bearer " + QByteArray(token) + "\r\n"));
    EXPECT_TRUE(request.contains("anthropic-beta: oauth-2025-04-20\r\n"));
    EXPECT_TRUE(request.contains("Accept: application/json\r\n"));

    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(fetch(60), first);
    EXPECT_EQ(server.requests.size(), 1);
    // A forced refresh always asks.
    server.body = R"({"five_hour":{"utilization":50}})";
    const Result forced = fetch(0);
    ASSERT_TRUE(std::holds_alternative<Success>(forced));
    EXPECT_EQ(std::get<Success>(forced).snapshot.sessionPercent, 50);
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(UsageEndpointClient, ARefusedTokenEvictsTheCachedAnswer)
{
    ASSERT_TRUE(std::holds_alternative<Success>(fetch(60)));
    server.status = 401;
    server.body = R"({"type":"error","error":{"type":"authentication_error"}})";
    EXPECT_EQ(fetch(0), Result(AuthInvalid{}));
    // Without the eviction a long maximum age would serve the old answer; now it asks.
    clock.advance(std::chrono::seconds(61));
    server.status = 200;
    server.body = R"({"seven_day":{"utilization":1}})";
    ASSERT_TRUE(std::holds_alternative<Success>(fetch(3600)));
    EXPECT_EQ(server.requests.size(), 3);
}

TEST_F(UsageEndpointClient, AnUnavailableAnswerKeepsTheCacheAndSpacesRequestsAMinuteApart)
{
    ASSERT_TRUE(std::holds_alternative<Success>(fetch(60)));
    clock.advance(std::chrono::seconds(61));
    server.status = 500;
    server.body = "overloaded";
    EXPECT_EQ(fetch(60), Result(Unavailable{}));
    EXPECT_EQ(server.requests.size(), 2);
    // The older answer is still there for a caller that accepts its age.
    EXPECT_TRUE(std::holds_alternative<Success>(fetch(3600)));
    // Within a minute of the last request nothing more is sent unless the user forces it.
    clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(fetch(60), Result(Unavailable{}));
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(fetch(0), Result(Unavailable{}));
    EXPECT_EQ(server.requests.size(), 3);
}

TEST_F(UsageEndpointClient, WithoutATokenNothingIsSent)
{
    writeCredentials(R"({"claudeAiOauth":{"accessToken":"","subscriptionType":"pro"}})");
    EXPECT_EQ(fetch(0), Result(Unavailable{}));
    QFile::remove(TestEnvironment::scratchHome() + u"/.claude/.credentials.json"_s);
    EXPECT_EQ(fetch(0), Result(Unavailable{}));
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UsageEndpointClient, ActiveAccount_FallsBackToTheLogsOnlyWhenTheEndpointIsUnavailable)
{
    const QString root = useLogRoot();
    const QString log = TestEnvironment::writeFile(
        root + u"/-work-app/s.jsonl"_s, assistantLine("2025-03-08T10:20:00Z", "m", "r", 45'000, 10'000));
    setModified(log, utc("2025-03-08T10:20:00Z"));

    const ClaudeSessionUsageResult fromEndpoint = await(loader.activeSessionUsage(0));
    ASSERT_TRUE(fromEndpoint.usage);
    EXPECT_EQ(fromEndpoint.usage->sessionPercentUsed, 42);

    server.status = 401;
    EXPECT_EQ(await(loader.activeSessionUsage(0)), (ClaudeSessionUsageResult{ std::nullopt, true }));
    clock.advance(std::chrono::seconds(61));
    EXPECT_EQ(await(loader.sessionUsage(std::nullopt)), (ClaudeSessionUsageResult{ std::nullopt, true }));

    server.status = 502;
    const ClaudeSessionUsageResult estimated = await(loader.activeSessionUsage(0));
    ASSERT_TRUE(estimated.usage);
    EXPECT_FALSE(estimated.authRefused);
    EXPECT_EQ(estimated.usage->currentTokens, 95'000);
    EXPECT_EQ(estimated.usage->planType, ClaudePlanType::Max20);
    const qsizetype asked = server.requests.size();
    // The stored-account entry never estimates.
    clock.advance(std::chrono::seconds(61));
    EXPECT_EQ(await(loader.sessionUsage(std::nullopt)), (ClaudeSessionUsageResult{ std::nullopt, false }));
    EXPECT_EQ(server.requests.size(), asked + 1);
}

} // namespace
