#include "agents/codex/codex_auth.h"
#include "agents/codex/codex_provider_config.h"
#include "fake_codex.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

std::string describe(const ConnectionStatus &status)
{
    if (const auto *signedOut = std::get_if<ConnectionStatus::SignedOut>(&status.value))
        return "signedOut: " + signedOut->message.toStdString();
    if (const auto *connected = std::get_if<ConnectionStatus::Connected>(&status.value))
        return "connected: " + connected->authDescription.toStdString();
    return "binaryMissing";
}

// A codex that answers --version, and `login status` as the case says.
LocationContext fakeCodexLocation(const QByteArray &statusAnswer)
{
    const QString folder = TestEnvironment::scratchHome() + u"/fake-bin"_s;
    writeFakeCodex(folder, "[ \"$1\" = --version ] && exit 0\n" + statusAnswer);
    return scratchLocation(folder);
}

// Where the pinned codex is, found as the application finds it.
LocationContext pinnedCodexLocation(const QString &codexHome)
{
    const auto program = AgentClis::executable(AgentCli::Codex);
    EXPECT_TRUE(program) << program.error().toStdString();
    LocationContext location = scratchLocation(QFileInfo(program.value_or(QString())).absolutePath());
    location.environment.insert(u"CODEX_HOME"_s, codexHome);
    location.environment.insert(u"TMPDIR"_s, TestEnvironment::scratchHome() + u"/tmp"_s);
    QDir().mkpath(codexHome);
    QDir().mkpath(TestEnvironment::scratchHome() + u"/tmp"_s);
    return location;
}

} // namespace

TEST(CodexLoginStatus, ReadsTheKindOfSignIn)
{
    const struct {
        const char *answer;
        const char *status;
        const char *line;
    } cases[] = {
        { "echo 'Logged in using ChatGPT'; exit 0", "connected: Connected with ChatGPT",
            "Connected with ChatGPT. GPT models are available in the composer." },
        { "echo 'chatgpt and an API key'; exit 0", "connected: Connected with ChatGPT", nullptr },
        { "echo 'API key configured - ***' >&2; exit 0", "connected: Connected with API key", nullptr },
        { "echo 'uses an api-key'; exit 0", "connected: Connected with API key", nullptr },
        { "echo 'Logged in with an access token'; exit 0", "connected: Connected with Codex access token", nullptr },
        { "exit 0", "connected: Connected to Codex", nullptr },
        // The CLI's own words are left out where they only say it again.
        { "echo 'Not logged in' >&2; exit 1", "signedOut: Not logged in", "Codex CLI is installed but not signed in." },
        { "echo 'not signed in.'; exit 1", "signedOut: not signed in.", "Codex CLI is installed but not signed in." },
        { "echo 'Token expired; run codex login'; exit 1", "signedOut: Token expired; run codex login",
            "Codex CLI is installed but not signed in. Token expired; run codex login" },
        { "echo '   '; exit 1", "signedOut: Run `codex login` to continue.", nullptr },
        { "kill -KILL $$", "signedOut: Run `codex login` to continue.", nullptr },
    };
    for (const auto &test : cases) {
        const ConnectionStatus status = loginStatus(fakeCodexLocation(QByteArray(test.answer) + '\n'));
        EXPECT_EQ(describe(status), test.status) << test.answer;
        if (test.line) {
            EXPECT_EQ(connectionDetailText(status), QString::fromUtf8(test.line)) << test.answer;
        }
    }
    EXPECT_EQ(connectionDetailText({ ConnectionStatus::SignedOut{ u"/b/codex"_s, QString() } }),
        u"Codex CLI is installed but not signed in."_s);
}

TEST(CodexLoginStatus, ACommandThatHangsIsCutOff)
{
    const QString codex = writeFakeCodex(TestEnvironment::scratchHome() + u"/slow"_s, "sleep 30\n");
    const CommandOutput output
        = runCommand(codex, { u"login"_s, u"status"_s }, QProcessEnvironment(), std::chrono::milliseconds(200));
    EXPECT_EQ(output, (CommandOutput{ -1, u"Codex CLI did not respond."_s }));
    EXPECT_EQ(runCommand(TestEnvironment::scratchHome() + u"/none"_s, {}, {}, std::chrono::seconds(1)).exitStatus, -1);
}

TEST(CodexLoginStatus, ThePinnedCodexSignedOutSignedInAndMissing)
{
    const QString codexHome = TestEnvironment::scratchHome() + u"/empty-codex-home"_s;
    const LocationContext location = pinnedCodexLocation(codexHome);
    const ConnectionStatus signedOut = loginStatus(location);
    EXPECT_EQ(describe(signedOut), "signedOut: Not logged in") << "the CLI's own words";
    EXPECT_EQ(connectionDetailText(signedOut), u"Codex CLI is installed but not signed in."_s);

    // An API key stored by the CLI itself (nothing is sent anywhere).
    const auto program = AgentClis::executable(AgentCli::Codex);
    ASSERT_TRUE(program);
    const CliRunResult login = CliRunner::run({ *program, { u"login"_s, u"--with-api-key"_s },
        TestEnvironment::scratchHome(), childEnvironment(*program, {}, location), "sk-corvane-test-key-0000\n" });
    ASSERT_EQ(login.exitCode, 0) << login.describe().toStdString();
    EXPECT_EQ(describe(loginStatus(location)), "connected: Connected with API key");

    const LocationContext nowhere = scratchLocation(TestEnvironment::scratchHome() + u"/no-bin"_s);
    if (resolveBinaryPath(nowhere))
        GTEST_SKIP() << "a codex is installed in a system folder of this machine";
    const ConnectionStatus missing = loginStatus(nowhere);
    EXPECT_EQ(describe(missing), "binaryMissing");
    EXPECT_EQ(connectionDetailText(missing),
        u"Codex CLI was not found. Install it, or install the ChatGPT app, then refresh."_s);
    EXPECT_EQ(openLoginInTerminal(std::nullopt, nowhere).error(), AgentCLIError::binaryNotFound(AgentCLI::Codex));
}

// A provider that config.toml makes active, with its key in the environment the CLI gets, runs
// codex without a login (the pinned `codex exec` answers through it): the check counts it as signed
// in, although `codex login status` says "Not logged in". Without the key it is signed out.
TEST(CodexLoginStatus, AConfiguredProviderWithItsKeyCountsAsSignedIn)
{
    const QString codexHome = TestEnvironment::scratchHome() + u"/provider-codex-home"_s;
    LocationContext location = pinnedCodexLocation(codexHome);
    TestEnvironment::writeFile(codexHome + u"/config.toml"_s,
        "model = \"gpt-5.5\"\nmodel_provider = \"mock\"  # the team's gateway\n\n"
        "[model_providers.mock]\nname = \"Team gateway\"\nbase_url = \"http://127.0.0.1:9/v1\"\n"
        "env_key = \"TEAM_GATEWAY_KEY\"\n");
    EXPECT_EQ(describe(loginStatus(location)), "signedOut: Not logged in") << "no key in the environment";
    location.environment.insert(u"TEAM_GATEWAY_KEY"_s, u"tg-anything"_s);
    const ConnectionStatus status = loginStatus(location);
    EXPECT_EQ(describe(status), "connected: Connected with the Team gateway provider");
    EXPECT_EQ(connectionDetailText(status),
        u"Connected with the Team gateway provider. GPT models are available in the composer."_s);
}

namespace {

struct ProviderConfigCase {
    const char *name;
    const char *config;
    // "<id>|<name>|<env key>|<requires OpenAI auth>|<defined>", or "none".
    const char *provider;
    bool runsWithKeySet; // with KEY set in the environment
    friend void PrintTo(const ProviderConfigCase &test, std::ostream *out) { *out << test.name; }
};

class ProviderConfigs : public testing::TestWithParam<ProviderConfigCase>
{
};

} // namespace

TEST_P(ProviderConfigs, ReadTheActiveProvider)
{
    const std::optional<CodexProviderConfig::ActiveProvider> provider
        = CodexProviderConfig::activeProvider(QString::fromUtf8(GetParam().config));
    const QString described = provider
        ? QStringList{ provider->id, provider->name.value_or(u"-"_s), provider->envKey.value_or(u"-"_s),
              provider->requiresOpenAIAuth ? u"auth"_s : u"-"_s, provider->isDefined ? u"defined"_s : u"-"_s }
              .join(u'|')
        : u"none"_s;
    EXPECT_EQ(described, QString::fromUtf8(GetParam().provider));
    QProcessEnvironment environment;
    environment.insert(u"KEY"_s, u"k"_s);
    EXPECT_EQ(provider && CodexProviderConfig::runsWithoutLogin(*provider, environment), GetParam().runsWithKeySet);
    if (provider) {
        EXPECT_FALSE(CodexProviderConfig::runsWithoutLogin(*provider, QProcessEnvironment()) && provider->envKey
            && !provider->envKey->isEmpty())
            << "a key variable that is not set never counts";
    }
}

INSTANTIATE_TEST_SUITE_P(Toml, ProviderConfigs,
    testing::Values(ProviderConfigCase{ "NoProvider", "model = \"gpt-5.5\"\n", "none", false },
        ProviderConfigCase{ "OpenAIsOwn", "model_provider = \"openai\"\n", "openai|-|-|-|-", false },
        ProviderConfigCase{ "TableWithKey",
            "model_provider = 'gw'\n[model_providers.gw]\nname = \"G # W\"\nenv_key = \"KEY\" # comment\n",
            "gw|G # W|KEY|-|defined", true },
        ProviderConfigCase{ "QuotedTableName",
            "model_provider = \"my gw\"\n[model_providers.\"my gw\"]\nenv_key=\"KEY\"\n", "my gw|-|KEY|-|defined",
            true },
        ProviderConfigCase{ "InlineTable",
            "model_provider = \"gw\"\nmodel_providers.gw = { name = \"Inline, gw\", env_key = \"KEY\" }\n",
            "gw|Inline, gw|KEY|-|defined", true },
        ProviderConfigCase{ "DottedKeysInATable", "model_provider = \"gw\"\n[model_providers]\ngw.env_key = \"KEY\"\n",
            "gw|-|KEY|-|defined", true },
        ProviderConfigCase{ "OtherKeyVariable", "model_provider = \"gw\"\n[model_providers.gw]\nenv_key = \"OTHER\"\n",
            "gw|-|OTHER|-|defined", false },
        ProviderConfigCase{ "AsksForOpenAIAuth",
            "model_provider = \"gw\"\n[model_providers.gw]\nenv_key = \"KEY\"\nrequires_openai_auth = true\n",
            "gw|-|KEY|auth|defined", false },
        ProviderConfigCase{ "NoKeyNeeded", "model_provider = \"gw\"\n[model_providers.gw]\nbase_url = \"http://h\"\n",
            "gw|-|-|-|defined", true },
        ProviderConfigCase{ "BuiltInLocal", "model_provider = \"ollama\"\n", "ollama|-|-|-|-", true },
        ProviderConfigCase{ "UndefinedProvider", "model_provider = \"gw\"\n", "gw|-|-|-|-", false },
        ProviderConfigCase{ "ProviderInsideAnotherTable", "[profiles.work]\nmodel_provider = \"gw\"\n", "none", false },
        ProviderConfigCase{ "MultiLineStringHidesItsLines",
            "model_provider = \"gw\"\ninstructions = \"\"\"\n[model_providers.gw]\nenv_key = \"KEY\"\n\"\"\"\n",
            "gw|-|-|-|-", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodexLogin, RunsTheLoginInTheTerminalWithTheFolderIntact)
{
    const QString home = TestEnvironment::scratchHome();
    const QString record = home + u"/login.record"_s;
    LocationContext location
        = fakeCodexLocation("printf '%s\\n' \"${CODEX_HOME-unset}\" \"$@\" end > '" + record.toUtf8() + "'\n");
    const QString terminalBin = home + u"/terminal-bin"_s;
    const QString terminal = TestEnvironment::writeFile(terminalBin + u"/my-terminal"_s,
        "#!/bin/sh\n[ \"$1\" = -e ] && shift\nexec \"$@\" </dev/null >\"$HOME/terminal.out\" 2>&1\n");
    QFile::setPermissions(terminal, QFile::permissions(terminal) | QFileDevice::ExeOwner);
    location.environment.insert(
        u"PATH"_s, location.environment.value(u"PATH"_s) + u':' + terminalBin + u":/usr/bin:/bin"_s);
    location.environment.insert(u"TERMINAL"_s, u"my-terminal"_s);

    const QString hostile = home + u"/a'b $(touch pwned); \"c\""_s;
    const struct {
        std::optional<QString> folder;
        QByteArray expected;
    } cases[] = { { hostile, hostile.toUtf8() }, { std::nullopt, "unset" } };
    for (const auto &test : cases) {
        QFile::remove(record);
        const auto opened = openLoginInTerminal(test.folder, location);
        ASSERT_TRUE(opened) << userMessage(opened.error()).toStdString();
        QByteArray content;
        EXPECT_TRUE(waitUntil([&] {
            QFile file(record);
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return content.endsWith("end\n");
        }));
        EXPECT_EQ(content, test.expected + "\nlogin\nend\n");
    }
    EXPECT_FALSE(QFile::exists(home + u"/pwned"_s));
    QFile shown(home + u"/terminal.out"_s);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shown.readAll().contains("Starting Codex login flow. Return to Corvane when done.\n"));
}
