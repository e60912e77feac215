#include "account_test_support.h"
#include "accounts/agent_cli_identity.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;

namespace {

using Identity = ProviderAccountIdentity;

QString accountFolder()
{
    return TestEnvironment::scratchHome() + u"/account"_s;
}

struct ClaudeCase {
    const char *name;
    const char *claudeJson; // nullptr: no .claude.json
    bool credentials; // the CLI's login file exists
    std::optional<Identity> expected;
};

class ClaudeIdentity : public testing::TestWithParam<ClaudeCase>
{
};

TEST_P(ClaudeIdentity, ReadsTheProfileOrTheLoginFile)
{
    const QString folder = accountFolder();
    QDir().mkpath(folder);
    if (GetParam().claudeJson != nullptr)
        TestEnvironment::writeFile(folder + u"/.claude.json"_s, GetParam().claudeJson);
    if (GetParam().credentials)
        TestEnvironment::writeFile(folder + u"/.credentials.json"_s, R"({"claudeAiOauth": {}})");

    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(folder), GetParam().expected);
}

const Identity claudeAccountOnly{ std::nullopt, u"Claude account"_s, std::nullopt, std::nullopt };

INSTANTIATE_TEST_SUITE_P(Accounts, ClaudeIdentity,
    testing::Values(ClaudeCase{ "FullProfile",
                        R"({"oauthAccount": {"emailAddress": " ada@example.com ", "displayName": "Ada",
                "fullName": "Ada Lovelace", "organizationName": "Engines"}})",
                        false, Identity{ u"ada@example.com"_s, u"Ada"_s, u"Engines"_s, std::nullopt } },
        ClaudeCase{ "BlankDisplayNameFallsBackToFullName",
            R"({"oauthAccount": {"emailAddress": "ada@example.com", "displayName": "   ", "fullName": "Ada L"}})",
            false, Identity{ u"ada@example.com"_s, u"Ada L"_s, std::nullopt, std::nullopt } },
        ClaudeCase{ "BlankEmailWithLoginFile", R"({"oauthAccount": {"emailAddress": " ", "displayName": "Ada"}})", true,
            claudeAccountOnly },
        ClaudeCase{ "BlankEmailWithoutLoginFile", R"({"oauthAccount": {"emailAddress": "", "displayName": "Ada"}})",
            false, std::nullopt },
        ClaudeCase{ "NoProfileButLoginFile", R"({"theme": "dark"})", true, claudeAccountOnly },
        ClaudeCase{ "NotJson", "{oops", false, std::nullopt }, ClaudeCase{ "NoFiles", nullptr, false, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeIdentity, EmptyLoginFileIsNoLogin)
{
    const QString folder = accountFolder();
    TestEnvironment::writeFile(folder + u"/.credentials.json"_s, "");
    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(folder), std::nullopt);
}

TEST(ClaudeIdentity, DefaultConfigurationUsesTheApplicationsFolder)
{
    // Tests run with CLAUDE_CONFIG_DIR at <scratch>/.claude; the CLI keeps .claude.json inside it then.
    const QString defaults = TestEnvironment::scratchHome() + u"/.claude"_s;
    EXPECT_EQ(AccountFolders::claudeConfigFilePath(std::nullopt), defaults + u"/.claude.json"_s);
    EXPECT_EQ(AccountFolders::claudeConfigFilePath(u"/x/y"_s), u"/x/y/.claude.json"_s);
    qunsetenv("CLAUDE_CONFIG_DIR");
    EXPECT_EQ(AccountFolders::claudeConfigFilePath(std::nullopt), TestEnvironment::scratchHome() + u"/.claude.json"_s);
    EXPECT_EQ(AccountFolders::defaultConfigDirectory(AccountProvider::Claude), defaults);

    writeJson(TestEnvironment::scratchHome() + u"/.claude.json"_s,
        jsonObject(R"({"oauthAccount": {"emailAddress": "me@example.com"}})"));
    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(std::nullopt),
        (Identity{ u"me@example.com"_s, std::nullopt, std::nullopt, std::nullopt }));
}

// A key in the application's environment signs the default configuration in, as the window's sign-in
// check counts it (the composer can send), so its card does not read as signed out; an extra
// account's folder is still signed in only by its own login.
TEST(ClaudeIdentity, AnApiKeyInTheEnvironmentSignsTheDefaultConfigurationIn)
{
    const bool wasSet = qEnvironmentVariableIsSet("ANTHROPIC_API_KEY");
    const QByteArray saved = qgetenv("ANTHROPIC_API_KEY");
    qunsetenv("ANTHROPIC_API_KEY");
    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(std::nullopt), std::nullopt);
    qputenv("ANTHROPIC_API_KEY", "placeholder-key");
    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(std::nullopt),
        (Identity{ std::nullopt, u"API key"_s, std::nullopt, u"API key"_s }));
    EXPECT_EQ(AgentCliIdentity::readClaudeIdentity(accountFolder()), std::nullopt);
    if (wasSet)
        qputenv("ANTHROPIC_API_KEY", saved);
    else
        qunsetenv("ANTHROPIC_API_KEY");
}

struct CodexCase {
    const char *name;
    QJsonObject auth;
    std::optional<Identity> expected;
};

class CodexIdentity : public testing::TestWithParam<CodexCase>
{
};

TEST_P(CodexIdentity, ReadsTheTokenClaimsOrTheApiKey)
{
    writeJson(accountFolder() + u"/auth.json"_s, GetParam().auth);
    EXPECT_EQ(AgentCliIdentity::readCodexIdentity(accountFolder()), GetParam().expected);
}

QJsonObject withToken(const QString &token, bool withKey = false)
{
    QJsonObject auth{ { u"tokens"_s, QJsonObject{ { u"id_token"_s, token } } } };
    if (withKey)
        auth.insert(u"OPENAI_API_KEY"_s, u"sk-test-key"_s);
    return auth;
}

const Identity apiKeyIdentity{ std::nullopt, u"API key"_s, std::nullopt, u"API key"_s };

INSTANTIATE_TEST_SUITE_P(Accounts, CodexIdentity,
    testing::Values(CodexCase{ "TokenClaims",
                        withToken(idToken(jsonObject(R"({"email": "bo@example.com", "name": " Bo ",
                "https://api.openai.com/auth": {"chatgpt_plan_type": "pro LITE"}})")),
                            true),
                        Identity{ u"bo@example.com"_s, u"Bo"_s, std::nullopt, u"Pro Lite"_s } },
        CodexCase{
            "ClaimsWithNothingKnownStillIdentify", withToken(idToken(jsonObject(R"({"sub": "x"})"))), Identity{} },
        CodexCase{ "OnePieceFallsBackToTheKey", withToken(u"..onlyone.."_s, true), apiKeyIdentity },
        CodexCase{ "PayloadNotAnObjectFallsBackToTheKey",
            withToken(u"a."_s + QString::fromLatin1(QByteArray("[1,2]").toBase64(QByteArray::Base64UrlEncoding)), true),
            apiKeyIdentity },
        CodexCase{
            "ApiKeyOnly", jsonObject(R"({"auth_mode": "apikey", "OPENAI_API_KEY": "sk-test"})"), apiKeyIdentity },
        CodexCase{ "BlankApiKey", jsonObject(R"({"OPENAI_API_KEY": "  "})"), std::nullopt },
        CodexCase{ "Nothing", jsonObject(R"({"auth_mode": "chatgpt"})"), std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodexIdentity, UnreadableAuthFileIsNobody)
{
    EXPECT_EQ(AgentCliIdentity::readCodexIdentity(accountFolder()), std::nullopt);
    TestEnvironment::writeFile(accountFolder() + u"/auth.json"_s, "[]");
    EXPECT_EQ(AgentCliIdentity::readCodexIdentity(accountFolder()), std::nullopt);
    // The default folder is the application's CODEX_HOME.
    writeJson(TestEnvironment::scratchHome() + u"/.codex/auth.json"_s, jsonObject(R"({"OPENAI_API_KEY": "k"})"));
    EXPECT_EQ(AgentCliIdentity::readCodexIdentity(std::nullopt), apiKeyIdentity);
}

TEST(TokenClaims, PadsTheBase64UrlPiece)
{
    // {"a":1} is 7 bytes: 10 base64 characters (remainder 2, two "=" added); {"ab":1} is 8 bytes:
    // 11 characters (remainder 3, one "=").
    for (const QByteArray &json : { QByteArray(R"({"a":1})"), QByteArray(R"({"ab":1})") }) {
        const QByteArray piece = json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        EXPECT_EQ(AgentCliIdentity::tokenClaims(u"h."_s + QString::fromLatin1(piece) + u".s"_s),
            QJsonDocument::fromJson(json).object())
            << piece.toStdString();
    }
    // A remainder of 1 would need three "=", which is not base64.
    EXPECT_EQ(AgentCliIdentity::tokenClaims(u"h.eyJhI.s"_s), std::nullopt);
    // "-" and "_" are the URL alphabet's "+" and "/"; characters of neither alphabet are refused.
    const QByteArray urlPiece = QByteArray(R"({"n":"??>"})").toBase64(QByteArray::Base64UrlEncoding);
    ASSERT_TRUE(urlPiece.contains('_') || urlPiece.contains('-')) << urlPiece.toStdString();
    EXPECT_TRUE(AgentCliIdentity::tokenClaims(u"h."_s + QString::fromLatin1(urlPiece)));
    EXPECT_EQ(AgentCliIdentity::tokenClaims(u"h.e*J9"_s), std::nullopt);
}

TEST(SeedClaudeConfigFile, CarriesOnlyTheUsersSettings)
{
    const QString folder = accountFolder();
    QDir().mkpath(folder);
    writeJson(AccountFolders::claudeConfigFilePath(std::nullopt), jsonObject(R"({
        "theme": "dark", "hasCompletedOnboarding": false, "autoUpdates": false,
        "mcpServers": {"files": {"command": "mcp-files"}}, "projects": {"/p": {}},
        "oauthAccount": {"emailAddress": "me@example.com"}, "primaryApiKey": "sk-ant-secret", "userID": "u1"})"));

    AgentCliIdentity::seedClaudeConfigFile(folder);

    QFile seeded(folder + u"/.claude.json"_s);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(seeded.readAll()).object(), jsonObject(R"({
        "theme": "dark", "hasCompletedOnboarding": false, "autoUpdates": false,
        "mcpServers": {"files": {"command": "mcp-files"}}, "projects": {"/p": {}}})"));
    EXPECT_EQ(QFileInfo(seeded).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(SeedClaudeConfigFile, WithoutTheUsersFileMarksOnboardingDoneAndNeverReplaces)
{
    const QString folder = accountFolder();
    QDir().mkpath(folder);
    AgentCliIdentity::seedClaudeConfigFile(folder);
    QFile seeded(folder + u"/.claude.json"_s);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(seeded.readAll()).object(), jsonObject(R"({"hasCompletedOnboarding": true})"));
    seeded.close();

    TestEnvironment::writeFile(seeded.fileName(), R"({"userID": "the CLI's own"})");
    AgentCliIdentity::seedClaudeConfigFile(folder);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    EXPECT_EQ(seeded.readAll(), QByteArray(R"({"userID": "the CLI's own"})"));
}

// On a full disk nothing is seeded, rather than an empty file that would never be replaced; once
// there is room the next seed writes it. Needs a small tmpfs of its own (mounting needs root).
TEST(SeedClaudeConfigFile, AFullDiskLeavesNoEmptyFileBehind)
{
    const QString folder = accountFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k,mode=0700")
        != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
    const QString filler = folder + u"/filler"_s;
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (file.write(block) == block.size()) { }
    }
    AgentCliIdentity::seedClaudeConfigFile(folder);
    const bool seededWhileFull = QFileInfo::exists(folder + u"/.claude.json"_s);
    QFile::remove(filler);
    AgentCliIdentity::seedClaudeConfigFile(folder);
    QFile seeded(folder + u"/.claude.json"_s);
    const QByteArray content = seeded.open(QIODevice::ReadOnly) ? seeded.readAll() : QByteArray();
    seeded.close();
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    EXPECT_FALSE(seededWhileFull);
    EXPECT_EQ(QJsonDocument::fromJson(content).object(), jsonObject(R"({"hasCompletedOnboarding": true})"));
}

} // namespace
