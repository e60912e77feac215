#include "agents/codex/codex_rate_limit_probe.h"
#include "cli_run.h"
#include "fake_codex.h"
#include "json_literal.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

// The probe's child, started as its process group's leader, writes its group id here.
QString groupFile()
{
    return TestEnvironment::scratchHome() + u"/probe-pgid"_s;
}

qint64 probeGroup()
{
    QFile file(groupFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Nothing of the probe's process group is left (its killed members are reaped in a moment).
bool groupIsGone(qint64 group)
{
    return group > 0 && waitUntil([group] { return ::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH; });
}

QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// A `codex` stand-in for the protocol cases: it notes its group, starts a grandchild, keeps every
// line it is sent in <home>/probe-stdin, answers with `replies` (a shell case over the line) and
// never exits by itself.
class ProbeWithFakeCodex : public testing::Test
{
protected:
    QString bin = TestEnvironment::scratchHome() + u"/bin"_s;

    void writeCodex(const QByteArray &replies)
    {
        const QByteArray home = TestEnvironment::scratchHome().toUtf8();
        writeFakeCodex(bin,
            "if [ \"$1\" = --version ]; then echo codex-cli 0.0.0; exit 0; fi\n"
            "echo $$ > '"
                + groupFile().toUtf8()
                + "'\n"
                  "echo \"$CODEX_HOME\" > '"
                + home
                + "/probe-home'\n"
                  "sleep 600 &\n"
                  "while IFS= read -r line; do\n"
                  "  printf '%s\\n' \"$line\" >> '"
                + home
                + "/probe-stdin'\n"
                  "  case \"$line\" in\n"
                + replies
                + "\n  esac\n"
                  "done\n"
                  "exec sleep 600\n");
    }
    static QList<QJsonObject> sent()
    {
        return CliRunner::readJsonLines(TestEnvironment::scratchHome() + u"/probe-stdin"_s);
    }
};

} // namespace

TEST_F(ProbeWithFakeCodex, AsksAfterAnyInitializeAnswerAndKeepsOnlyTheRateLimitAnswer)
{
    writeCodex(R"(    *'"method":"initialize"'*) echo '{"id":1,"error":{"code":-32600,"message":"no"}}' ;;
    *'"method":"account/rateLimits/read"'*)
      echo '{"method":"account/rateLimits/updated","params":{"rateLimits":{"planType":"free"}}}'
      echo '{"id":7,"result":{"rateLimits":{"planType":"free"}}}'
      echo 'not json'
      echo '{"id":"2","result":{"rateLimits":{"primary":{"usedPercent":3,"resetsAt":1767225600},"planType":"plus"}}}' ;;)");
    const QString home = TestEnvironment::scratchHome() + u"/account-b"_s;
    const auto usage = fetchRateLimits(home, scratchLocation(bin), std::chrono::seconds(60));

    EXPECT_EQ(usage, (CodexRateLimitUsage{ CodexRateLimitWindow{ 3, {}, utc(1767225600) }, {}, u"Plus"_s, {} }));
    const QList<QJsonObject> lines = sent();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], jsonObject(R"({"id":1,"method":"initialize","params":{"capabilities":null,
        "clientInfo":{"name":"corvane","title":"Corvane","version":"1"}}})"));
    EXPECT_EQ(lines[1], jsonObject(R"({"method":"initialized"})"));
    EXPECT_EQ(lines[2], jsonObject(R"({"id":2,"method":"account/rateLimits/read","params":{}})"));
    EXPECT_EQ(readText(TestEnvironment::scratchHome() + u"/probe-home"_s).trimmed(), home);
    EXPECT_TRUE(groupIsGone(probeGroup())) << "the answer ends the app server and what it started";
}

TEST_F(ProbeWithFakeCodex, AnErrorAnswerOrNoAnswerGivesNothingAndEndsTheGroup)
{
    struct Case {
        const char *name;
        QByteArray replies;
    };
    const QList<Case> cases{
        { "ErrorAnswer", R"(    *'"method":"initialize"'*) echo '{"id":1,"result":{}}' ;;
    *'"method":"account/rateLimits/read"'*) echo '{"id":2,"error":{"code":-32600,"message":"sign in"}}' ;;)" },
        { "ResultWithoutLimits", R"(    *'"method":"initialize"'*) echo '{"id":1,"result":{}}' ;;
    *'"method":"account/rateLimits/read"'*) echo '{"id":2,"result":{"rateLimits":null}}' ;;)" },
        { "NeverAnswers", "    *) ;;" },
    };
    for (const Case &test : cases) {
        QFile::remove(groupFile());
        writeCodex(test.replies);
        EXPECT_FALSE(fetchRateLimits(std::nullopt, scratchLocation(bin), std::chrono::milliseconds(500))) << test.name;
        EXPECT_TRUE(groupIsGone(probeGroup())) << test.name;
    }
}

namespace {

// The pinned codex against the Responses mock, signed in with a ChatGPT login whose backend (the
// usage endpoint) is the mock too. The CLI is started through a wrapper that notes its group.
class ProbeLive : public AgentCliTest
{
protected:
    ProbeLive()
        : AgentCliTest(AgentCli::Codex, MockServer::Api::OpenAi)
    { }

    // Starts the mock with the usage answer and the way it replies ("answer", "refuse", "hold").
    MockServer *startUsageMock(const char *reply)
    {
        const QString usage = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/usage.json"_s,
            R"({"plan_type":"pro","rate_limit":{"allowed":true,"limit_reached":false,
                "primary_window":{"used_percent":42,"limit_window_seconds":18000,"reset_after_seconds":600,
                "reset_at":1767225600},"secondary_window":{"used_percent":7,"limit_window_seconds":604800,
                "reset_after_seconds":6000,"reset_at":1767830400}}})");
        return startMock({ .arguments = { u"--usage"_s, usage, u"--usage-reply"_s, QString::fromLatin1(reply) } });
    }

    // The environment the application would run with: codex signed in to ChatGPT, its backend at
    // the mock, and the wrapper first on PATH.
    LocationContext signedInContext()
    {
        QProcessEnvironment environment = CliEnvironment::codex(m_folders, *m_mock);
        const QString config = QDir(m_folders.codexHome).filePath(u"config.toml"_s);
        TestEnvironment::writeFile(config,
            u"chatgpt_base_url = \"http://127.0.0.1:%1/backend-api/\"\n"_s.arg(m_mock->port()).toUtf8()
                + readText(config).toUtf8());
        const auto token = [](const QJsonObject &claims) {
            return u"eyJhbGciOiJub25lIn0."_s
                + QString::fromLatin1(QJsonDocument(claims)
                                          .toJson(QJsonDocument::Compact)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                + u".c2ln"_s;
        };
        const QJsonObject auth{ { u"https://api.openai.com/auth"_s,
            QJsonObject{ { u"chatgpt_plan_type"_s, u"pro"_s }, { u"chatgpt_account_id"_s, u"acc-1"_s } } } };
        QJsonObject idClaims = auth;
        idClaims.insert(u"email"_s, u"me@example.com"_s);
        idClaims.insert(u"exp"_s, qint64(4102444800));
        QJsonObject accessClaims = auth;
        accessClaims.insert(u"exp"_s, qint64(4102444800));
        const QJsonObject file{ { u"OPENAI_API_KEY"_s, QJsonValue::Null },
            { u"tokens"_s,
                QJsonObject{ { u"id_token"_s, token(idClaims) }, { u"access_token"_s, token(accessClaims) },
                    { u"refresh_token"_s, u"refresh-not-used"_s }, { u"account_id"_s, u"acc-1"_s } } },
            { u"last_refresh"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) } };
        TestEnvironment::writeFile(
            QDir(m_folders.codexHome).filePath(u"auth.json"_s), QJsonDocument(file).toJson(QJsonDocument::Compact));

        const QString wrapperFolder = TestEnvironment::scratchHome() + u"/wrapper"_s;
        const QString wrapper = TestEnvironment::writeFile(wrapperFolder + u"/codex"_s,
            u"#!/bin/sh\necho $$ > '%1'\nexec '%2' \"$@\"\n"_s.arg(groupFile(), m_program).toUtf8());
        QFile::setPermissions(wrapper, QFile::permissions(wrapper) | QFileDevice::ExeOwner);
        environment.insert(u"PATH"_s, wrapperFolder + u':' + environment.value(u"PATH"_s));
        return { TestEnvironment::scratchHome(), environment };
    }
};

} // namespace

TEST_F(ProbeLive, ReturnsTheWindowsTheBackendReports)
{
    ASSERT_TRUE(startUsageMock("answer"));
    const LocationContext context = signedInContext();
    // The account's own folder is handed over; the application's environment names another.
    const QString accountHome = m_folders.codexHome;
    LocationContext elsewhere = context;
    elsewhere.environment.insert(u"CODEX_HOME"_s, TestEnvironment::scratchHome() + u"/no-account"_s);

    const auto usage = fetchRateLimits(accountHome, elsewhere);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->primary, (CodexRateLimitWindow{ 42, 300, utc(1767225600) }));
    EXPECT_EQ(usage->secondary, (CodexRateLimitWindow{ 7, 10080, utc(1767830400) }));
    EXPECT_EQ(usage->planDisplayName, u"Pro"_s);
    EXPECT_TRUE(groupIsGone(probeGroup()));

    bool askedForUsage = false;
    for (const QJsonObject &request : m_mock->requests())
        askedForUsage = askedForUsage || request.value("path"_L1).toString() == u"/backend-api/wham/usage"_s;
    EXPECT_TRUE(askedForUsage);
}

TEST_F(ProbeLive, ARefusalOrABackendThatHoldsGivesNothingWithinTheTimeLimit)
{
    for (const char *reply : { "refuse", "hold" }) {
        ASSERT_TRUE(startUsageMock(reply));
        QFile::remove(groupFile());
        EXPECT_FALSE(fetchRateLimits(std::nullopt, signedInContext(), std::chrono::seconds(3))) << reply;
        EXPECT_TRUE(groupIsGone(probeGroup())) << reply;
    }
}
