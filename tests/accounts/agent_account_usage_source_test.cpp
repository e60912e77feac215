#include "account_store_fixture.h"
#include "accounts/agent_account_usage_source.h"
#include "loopback_http_server.h"
#include "platform/preferences.h"
#include "qt_test_printers.h"
#include "usage/claude_data_loader.h"
#include "usage/claude_usage_endpoint.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The usage endpoint on 127.0.0.1: token "good" has used 42% of five hours and 90% of the week;
// any other token is refused.
LoopbackHttpServer::Reply usageAnswer(const QByteArray &head)
{
    if (head.contains("Authorization: Bearer good\r\n"))
        return { 200,
            R"({"five_hour":{"utilization":42,"resets_at":"2030-03-08T14:00:00Z"},"seven_day":{"utilization":90}})" };
    return { 401, R"({"error":{"type":"authentication_error","message":"Invalid token"}})" };
}

void writeToken(const QString &folder, const QByteArray &token)
{
    TestEnvironment::writeFile(folder + u"/.credentials.json"_s,
        R"({"claudeAiOauth":{"accessToken":")" + token + R"(","subscriptionType":"max"}})");
}

class AgentAccountUsageSourceTest : public AccountStoreTest
{
};

// The store refreshed through the production source: each Claude account's usage is read with its
// own folder's sign-in, from the loader's endpoint.
TEST_F(AgentAccountUsageSourceTest, RefreshFilesEachClaudeAccountsOwnUsage)
{
    LoopbackHttpServer endpoint(usageAnswer);
    UserDefaults::setValue(Preferences::claudeUsageBaseAddress.key, endpoint.address());
    VirtualClock clock;
    ClaudeDataLoader loader(clock);
    const ProviderAccount second{ accountB, AccountProvider::Claude, std::nullopt,
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC) };
    storeExtraAccounts({ second });
    {
        ProviderAccountStore store(ProviderAccountStore::Services{
            clock, std::make_shared<RecordingLogins>(), std::make_shared<AgentAccountUsageSource>(&loader) });
        ASSERT_TRUE(waitForAccountTasks());
        writeToken(TestEnvironment::scratchHome() + u"/.claude"_s, "good");
        writeToken(AccountFolders::accountConfigDirectory(second).value(), "stale");

        store.refreshAccounts(store.accounts(AccountProvider::Claude));
        ASSERT_TRUE(waitForAccountTasks());

        const ProviderAccountUsage primary = store.usage().value(u"claude-primary"_s);
        ASSERT_EQ(primary.windows.size(), 2);
        EXPECT_DOUBLE_EQ(primary.windows[0].remainingFraction, 0.58);
        EXPECT_DOUBLE_EQ(primary.windows[1].remainingFraction, 0.1);
        EXPECT_EQ(primary.plan, u"Max 5x"_s);
        EXPECT_FALSE(store.signedOutAccountIDs().contains(u"claude-primary"_s));
        EXPECT_FALSE(store.usage().contains(accountB));
        EXPECT_TRUE(store.signedOutAccountIDs().contains(accountB));
    }
}

// While an extra Codex account is active, the primary account's rate limits are still read
// through the CLI's default folder, and an extra account's through its own.
TEST_F(AgentAccountUsageSourceTest, EachCodexAccountIsProbedThroughItsOwnFolder)
{
    const QString bin = TestEnvironment::scratchHome() + u"/probe-bin"_s;
    const QString seen = TestEnvironment::scratchHome() + u"/probe-home"_s;
    const QString codex = TestEnvironment::writeFile(bin + u"/codex"_s,
        "#!/bin/sh\nif [ \"$1\" = --version ]; then echo codex-cli 0.0.0; exit 0; fi\necho \"$CODEX_HOME\" > '"
            + seen.toUtf8() + "'\n");
    QFile::setPermissions(codex, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const QString extraHome = AccountFolders::accountConfigDirectory(extra(AccountProvider::Codex, accountA)).value();
    ProviderAccountEnvironment::shared().setCodexHome(extraHome);
    AgentAccountUsageSource source(nullptr);

    const auto probedHome = [&] {
        QFile file(seen);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    EXPECT_FALSE(source.codexUsage(std::nullopt));
    EXPECT_EQ(probedHome(), AccountFolders::defaultConfigDirectory(AccountProvider::Codex));
    EXPECT_FALSE(source.codexUsage(extraHome));
    EXPECT_EQ(probedHome(), extraHome);
}

TEST(AgentAccountUsageSource, CodexRateLimitsBecomeAReading)
{
    CodexRateLimitUsage usage;
    usage.primary = CodexRateLimitWindow{ 25, 300, std::nullopt };
    usage.planDisplayName = u"Plus"_s;
    const AccountUsageReading reading = AccountUsageReadings::fromCodex(usage);
    ASSERT_EQ(reading.windows.size(), 1);
    EXPECT_EQ(reading.windows[0].remainingFraction, 0.75);
    EXPECT_EQ(reading.plan, u"Plus"_s);
    EXPECT_TRUE(reading.measured);
}

} // namespace
