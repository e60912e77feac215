#include "agents/claude/claude_auth.h"
#include "agents/claude/claude_one_shot.h"
#include "agents/cli/provider_account_environment.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "one_shot_test_support.h"
#include "wait_until.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

const QString base = loginRequiredSentence();
const QString loggedOutJson = uR"({"loggedIn": false, "authMethod": "none"})"_s;

struct StatusCase {
    const char *name;
    int exitStatus;
    QByteArray standardOutput;
    QByteArray standardError;
    // Credentials outside the CLI: an environment variable and value, the account file's content.
    QHash<QString, QString> environment;
    QByteArray accountFile;
    AuthCheckResult expected;
    friend void PrintTo(const StatusCase &test, std::ostream *out) { *out << test.name; }
};

class SignInStatus : public testing::TestWithParam<StatusCase>
{
};

// A fake `claude` that prints the case's output on each pipe and exits with its status; it
// records its arguments beside itself.
void writeStatusClaude(const StatusCase &test)
{
    const QString claude = fakeClaudePath();
    TestEnvironment::writeFile(claude + u".out"_s, test.standardOutput);
    TestEnvironment::writeFile(claude + u".err"_s, test.standardError);
    writeFakeClaude(R"(printf '%s\n' "$@" > "$0.args"
cat "$0.out"
cat "$0.err" >&2
exit )" + QByteArray::number(test.exitStatus)
        + "\n");
}

std::string describe(const AuthCheckResult &result)
{
    if (const auto *signedOut = std::get_if<ClaudeAuth::Unauthenticated>(&result))
        return "unauthenticated: " + signedOut->message.toStdString();
    if (const auto *missing = std::get_if<ClaudeAuth::BinaryMissing>(&result))
        return "binaryMissing: " + missing->message.toStdString();
    return "authenticated";
}

} // namespace

TEST_P(SignInStatus, DecidesFromTheCliAnswerAndTheCredentials)
{
    const StatusCase &test = GetParam();
    writeStatusClaude(test);
    if (!test.accountFile.isNull())
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude.json"_s, test.accountFile);
    ClaudeCLIService::LocationContext location = scratchLocation();
    for (auto it = test.environment.cbegin(); it != test.environment.cend(); ++it)
        location.environment.insert(it.key(), it.value());

    EXPECT_EQ(describe(checkClaudeAuthentication(location)), describe(test.expected));
    QFile arguments(fakeClaudePath() + u".args"_s);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly)) << "claude was not asked";
    EXPECT_EQ(arguments.readAll(), "auth\nstatus\n");
}

INSTANTIATE_TEST_SUITE_P(FakeClaude, SignInStatus,
    testing::Values(StatusCase{ "LoggedIn", 0, R"({"loggedIn": true})", {}, {}, {}, ClaudeAuth::Authenticated{} },
        StatusCase{ "LoggedOutWithAnApiKeyInTheEnvironment", 0, loggedOutJson.toUtf8(), {},
            { { u"ANTHROPIC_API_KEY"_s, u"sk-test"_s } }, {}, ClaudeAuth::Authenticated{} },
        // The CLI's JSON record is never shown; the login sentence is.
        StatusCase{ "LoggedOut", 0, loggedOutJson.toUtf8(), {}, {}, {}, ClaudeAuth::Unauthenticated{ base } },
        // The real CLI exits 1 with its JSON answer, signed in or not.
        StatusCase{ "LoggedInThoughTheExitStatusSaysOtherwise", 1, R"({"loggedIn": true})", "a warning\n", {}, {},
            ClaudeAuth::Authenticated{} },
        StatusCase{
            "LoggedOutWithExitStatusOne", 1, loggedOutJson.toUtf8(), {}, {}, {}, ClaudeAuth::Unauthenticated{ base } },
        StatusCase{ "ExitOneWithText", 1, {}, "Not logged in\n", {}, {},
            ClaudeAuth::Unauthenticated{ base + u"\n\nNot logged in"_s } },
        StatusCase{ "ExitOneSilent", 1, {}, {}, {}, {}, ClaudeAuth::Unauthenticated{ base } },
        StatusCase{ "ExitOneWithTheLoginSentence", 1, base.toUtf8() + " Then retry.", {}, {}, {},
            ClaudeAuth::Unauthenticated{ base + u" Then retry."_s } },
        // The CLI's plain "not logged in" wins over the account's entry that its account file keeps
        // after a logout or an expired login.
        StatusCase{ "LoggedOutWithAnAccountInTheAccountFile", 0, loggedOutJson.toUtf8(), {}, {},
            R"({"oauthAccount": {"accountUuid": "0b5e"}})", ClaudeAuth::Unauthenticated{ base } },
        StatusCase{ "ExitOneWithAnApiKeyInTheAccountFile", 1, {}, "Not logged in\n", {}, R"({"apiKey": "k"})",
            ClaudeAuth::Unauthenticated{ base + u"\n\nNot logged in"_s } },
        StatusCase{ "OtherFailureWithAnAccountInTheAccountFile", 5, "Something broke", {}, {},
            R"({"oauthAccount": {"accountUuid": "0b5e"}})", ClaudeAuth::Authenticated{} },
        StatusCase{ "UnknownCommandWithAnAccountInTheAccountFile", 2, {}, "error: unknown command 'status'\n", {},
            R"({"oauthAccount": {"accountUuid": "0b5e"}})", ClaudeAuth::Authenticated{} },
        StatusCase{ "UnknownCommandWithoutCredentials", 2, {}, "error: unknown command 'status'\n", {}, {},
            ClaudeAuth::Unauthenticated{ base } },
        StatusCase{
            "SilentFailureWithAStoredApiKey", 3, {}, {}, {}, R"({"apiKey": "k"})", ClaudeAuth::Authenticated{} },
        StatusCase{ "SilentFailureWithBlankCredentials", 3, {}, {}, { { u"CLAUDE_CODE_OAUTH_TOKEN"_s, u"   "_s } },
            R"({"oauthAccount": {"accountUuid": " "}, "authToken": "", "apiKey": 7})",
            ClaudeAuth::Unauthenticated{ base } },
        StatusCase{ "ExpiredSignIn", 4, {}, "OAuth token expired\n", {}, {},
            ClaudeAuth::Unauthenticated{ base + u"\n\nOAuth token expired"_s } },
        StatusCase{ "OtherFailure", 5, "Something broke", {}, {}, "not json",
            ClaudeAuth::Unauthenticated{ u"Unable to confirm Claude CLI authentication.\n\nSomething broke"_s } },
        StatusCase{ "PlainTextSuccess", 0, "Logged in as someone", {}, {}, {}, ClaudeAuth::Authenticated{} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SignInStatus, WithoutClaudeTheBinaryIsMissing)
{
    const QString emptyFolder = TestEnvironment::scratchHome() + u"/empty"_s;
    QDir().mkpath(emptyFolder);
    const auto location = scratchLocation(emptyFolder);
    if (locateClaudeExecutable(location))
        GTEST_SKIP() << "a claude is installed in a system folder of this machine";
    EXPECT_EQ(describe(checkClaudeAuthentication(location)),
        "binaryMissing: Install Claude Code CLI and ensure `claude` is available in PATH.");
}

TEST(SignInStatus, AStatusCommandThatHangsIsUndetermined)
{
    writeFakeClaude("exec sleep 60\n");
    EXPECT_FALSE(queryAuthStatus(fakeClaudePath(), std::chrono::milliseconds(300)));
}

// With an extra account active and a CLI that cannot tell, that account's own account file decides,
// not the one in the home folder.
TEST(SignInStatus, TheActiveAccountsFileCountsInsteadOfTheHomeOne)
{
    writeStatusClaude({ "SilentFailure", 3, {}, {}, {}, {}, ClaudeAuth::Unauthenticated{ base } });
    const QByteArray signedIn = R"({"oauthAccount": {"accountUuid": "0b5e"}})";
    const QString account = TestEnvironment::scratchHome() + u"/account"_s;
    TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude.json"_s, signedIn);
    QDir().mkpath(account);

    ProviderAccountEnvironment::shared().setClaudeConfigDirectory(account);
    EXPECT_EQ(describe(checkClaudeAuthentication(scratchLocation())), describe(ClaudeAuth::Unauthenticated{ base }));
    TestEnvironment::writeFile(account + u"/.claude.json"_s, signedIn);
    EXPECT_EQ(describe(checkClaudeAuthentication(scratchLocation())), describe(ClaudeAuth::Authenticated{}));
    ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt);
}

// The real, pinned CLI: signed in by an API key in its environment, signed out without one.
TEST(SignInStatus, RealClaudeAnswersFromItsEnvironment)
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    ASSERT_TRUE(claude) << claude.error().toStdString();
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s);
    ASSERT_TRUE(mock) << mock.error().toStdString();
    ScopedEnvironment environment;
    environment.apply(CliEnvironment::claude(CliFolders::ofRunningTest(), **mock));

    EXPECT_EQ(
        describe(queryAuthStatus(*claude).value_or(ClaudeAuth::BinaryMissing{ u"undetermined"_s })), "authenticated");

    for (const QString &name : { u"ANTHROPIC_API_KEY"_s, u"ANTHROPIC_AUTH_TOKEN"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s })
        environment.unset(name);
    const auto signedOut = queryAuthStatus(*claude);
    ASSERT_TRUE(signedOut) << "undetermined";
    const auto *unauthenticated = std::get_if<ClaudeAuth::Unauthenticated>(&*signedOut);
    ASSERT_TRUE(unauthenticated) << describe(*signedOut);
    EXPECT_EQ(unauthenticated->message, base);
}

TEST(ClaudeLogout, SucceedsWhenSignedOutAfterwardsAndReportsOtherFailures)
{
    const struct {
        const char *output;
        int exitStatus;
        std::optional<AgentCLIError> expected;
    } cases[] = {
        { "Successfully logged out", 0, std::nullopt },
        { "Could not reach the keychain", 0, std::nullopt },
        { "Not Logged In", 1, std::nullopt },
        { "You are already logged out.", 2, std::nullopt },
        { "Error: not authenticated", 1, std::nullopt },
        { "Keychain locked", 1, AgentCLIError::commandFailed(AgentCLI::Claude, u"Keychain locked"_s) },
        { "", 1, AgentCLIError::commandFailed(AgentCLI::Claude, QString()) },
    };
    for (const auto &test : cases) {
        writeFakeClaude(QByteArray(R"(printf '%s\n' "$@" > "$0.args"
echo ')") + test.output
            + "' >&2\nexit " + QByteArray::number(test.exitStatus) + "\n");
        const auto result = ClaudeCLIService::logout(scratchLocation());
        if (test.expected) {
            ASSERT_FALSE(result) << test.output;
            EXPECT_EQ(result.error(), *test.expected) << test.output;
        } else {
            EXPECT_TRUE(result) << test.output << ": " << userMessage(result.error()).toStdString();
        }
        QFile arguments(fakeClaudePath() + u".args"_s);
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        EXPECT_EQ(arguments.readAll(), "auth\nlogout\n");
    }
    EXPECT_EQ(userMessage(AgentCLIError::commandFailed(AgentCLI::Claude, QString())), u"Claude CLI command failed."_s);
}

namespace {

// A terminal emulator of the test's own: it runs what follows -e without a window and with its
// output in a file, as $TERMINAL names it.
ClaudeCLIService::LocationContext withFakeTerminal()
{
    const QString bin = TestEnvironment::scratchHome() + u"/terminal-bin"_s;
    const QString terminal = TestEnvironment::writeFile(bin + u"/my-terminal"_s,
        "#!/bin/sh\n[ \"$1\" = -e ] && shift\nexec \"$@\" </dev/null >\"$HOME/terminal.out\" 2>&1\n");
    QFile::setPermissions(terminal, QFile::permissions(terminal) | QFileDevice::ExeOwner);
    ClaudeCLIService::LocationContext location = scratchLocation(bin + u":/usr/bin:/bin"_s);
    location.environment.insert(u"TERMINAL"_s, u"my-terminal"_s);
    return location;
}

// The file the fake `claude` writes, once it is complete (the terminal runs detached).
QByteArray waitForFile(const QString &path)
{
    QByteArray content;
    waitUntil([&] {
        QFile file(path);
        content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return content.endsWith("end\n");
    });
    return content.endsWith("end\n") ? content : QByteArray();
}

} // namespace

TEST(ClaudeLogin, RunsTheLoginInTheTerminalWithTheFolderIntact)
{
    const QString record = TestEnvironment::scratchHome() + u"/login.record"_s;
    writeFakeClaude(R"(printf '%s\n' "${CLAUDE_CONFIG_DIR-unset}" "$@" end > ")" + record.toUtf8() + "\"\n");
    const QString home = TestEnvironment::scratchHome();
    const struct {
        std::optional<QString> folder;
        QByteArray expectedVariable;
    } cases[] = {
        { home + u"/Accounts/it's \"mine\" $(touch pwned) `touch pwned` ; touch pwned"_s,
            (home + u"/Accounts/it's \"mine\" $(touch pwned) `touch pwned` ; touch pwned"_s).toUtf8() },
        { QString(), QByteArray() },
        { std::nullopt, "unset" },
    };
    for (const auto &test : cases) {
        QFile::remove(record);
        ClaudeCLIService::LocationContext location = withFakeTerminal();
        location.environment.remove(u"CLAUDE_CONFIG_DIR"_s);
        const auto opened = openClaudeLoginInTerminal(test.folder, location);
        ASSERT_TRUE(opened) << userMessage(opened.error()).toStdString();
        EXPECT_EQ(waitForFile(record), test.expectedVariable + "\nauth\nlogin\nend\n");
    }
    EXPECT_FALSE(QFile::exists(home + u"/pwned"_s));
    QFile shown(home + u"/terminal.out"_s);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shown.readAll().contains("Starting Claude login flow. Return to Corvane when done.\n"));
}

TEST(ClaudeLogin, WithoutATerminalOrClaudeTheLoginFails)
{
    writeFakeClaude("exit 0\n");
    ClaudeCLIService::LocationContext location = scratchLocation(TestEnvironment::scratchHome() + u"/no-bin"_s);
    const auto opened = openClaudeLoginInTerminal(std::nullopt, location);
    ASSERT_FALSE(opened);
    EXPECT_EQ(userMessage(opened.error()),
        u"Failed to open a terminal for the Claude login. No terminal emulator was found. Set TERMINAL to the one "
        "you use."_s);

    QFile::remove(fakeClaudePath());
    if (locateClaudeExecutable(location))
        GTEST_SKIP() << "a claude is installed in a system folder of this machine";
    EXPECT_EQ(
        openClaudeLoginInTerminal(std::nullopt, location).error(), AgentCLIError::binaryNotFound(AgentCLI::Claude));
    EXPECT_EQ(ClaudeCLIService::logout(location).error(), AgentCLIError::binaryNotFound(AgentCLI::Claude));
}
