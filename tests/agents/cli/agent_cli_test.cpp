#include "agents/cli/agent_cli_environment.h"
#include "agents/cli/agent_cli_error.h"
#include "qt_test_printers.h"
#include "test_environment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AgentCLIError, SaysWhatWentWrongInTheWordsOfEachCLI)
{
    const struct {
        AgentCLIError error;
        QString sentence;
    } cases[] = {
        { AgentCLIError::notLoggedIn(AgentCLI::Claude, u"Please run /login"_s),
            u"Claude CLI is not authenticated. Run `claude auth login` in Claude CLI.\n\nPlease run /login"_s },
        { AgentCLIError::notLoggedIn(AgentCLI::Codex, u"401"_s),
            u"Codex is not authenticated. Run `codex login` in Terminal.\n\n401"_s },
        { AgentCLIError::commandFailed(AgentCLI::Claude, u"boom"_s), u"boom"_s },
        { AgentCLIError::commandFailed(AgentCLI::Codex, u"boom"_s), u"boom"_s },
        { AgentCLIError::commandFailed(AgentCLI::Claude, {}), u"Claude CLI command failed."_s },
        { AgentCLIError::commandFailed(AgentCLI::Codex, {}), u"Codex command failed."_s },
        { AgentCLIError::binaryNotFound(AgentCLI::Claude),
            u"Claude CLI binary not found. Expected `claude` in PATH or ~/.local/bin/claude."_s },
        { AgentCLIError::binaryNotFound(AgentCLI::Codex),
            u"Codex CLI binary not found. Install Codex and ensure `codex` works in Terminal."_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(userMessage(c.error), c.sentence);
    EXPECT_NE(AgentCLIError::binaryNotFound(AgentCLI::Claude), AgentCLIError::binaryNotFound(AgentCLI::Codex));
}

TEST(AgentCLIEnvironment, TheCLIsVariablesComeBeforeTheOverrides)
{
    const QString bin = TestEnvironment::scratchHome() + u"/tools/bin"_s;
    QDir().mkpath(bin);
    QProcessEnvironment application;
    application.insert(u"PATH"_s, u"/usr/bin"_s);
    application.insert(u"CONFIG_DIR"_s, u"/inherited"_s);
    const AgentCLIEnvironment::LocationContext context{ TestEnvironment::scratchHome(), application };

    const struct {
        const char *name;
        QHash<QString, QString> cliVariables;
        QHash<QString, QString> overrides;
        QString configDir;
    } cases[] = {
        { "NoneKeepsTheInherited", {}, {}, u"/inherited"_s },
        { "TheCLIsVariableReplacesIt", { { u"CONFIG_DIR"_s, u"/account"_s } }, {}, u"/account"_s },
        { "AnOverrideWins", { { u"CONFIG_DIR"_s, u"/account"_s } }, { { u"CONFIG_DIR"_s, u"/override"_s } },
            u"/override"_s },
    };
    for (const auto &c : cases) {
        const QProcessEnvironment environment
            = AgentCLIEnvironment::childEnvironment(bin + u"/agent"_s, c.cliVariables, c.overrides, context);
        EXPECT_EQ(environment.value(u"CONFIG_DIR"_s), c.configDir) << c.name;
        EXPECT_TRUE(environment.value(u"PATH"_s).startsWith(bin + u":/usr/bin"_s)) << c.name;
        EXPECT_EQ(environment.value(u"HOME"_s), TestEnvironment::scratchHome()) << "a missing HOME is the user's";
    }
}

// Each CLI's child gets only its own credentials of the application's environment: a Codex child no
// Anthropic key, a Claude child no OpenAI or Codex key, unless the CLI's own configuration (in the
// folder the child is given) names the variable; what the caller sets itself always reaches it.
TEST(AgentCLIEnvironment, EachCLIGetsOnlyItsOwnCredentials)
{
    using AgentCLIEnvironment::ChildAgent;
    const QString home = TestEnvironment::scratchHome();
    QProcessEnvironment application;
    application.insert(u"PATH"_s, u"/usr/bin"_s);
    for (const QString &name : { u"ANTHROPIC_API_KEY"_s, u"ANTHROPIC_AUTH_TOKEN"_s, u"ANTHROPIC_BASE_URL"_s,
             u"CLAUDE_CODE_OAUTH_TOKEN"_s, u"OPENAI_API_KEY"_s, u"OPENAI_BASE_URL"_s, u"CODEX_API_KEY"_s,
             u"CODEX_HOME"_s, u"CLAUDE_CONFIG_DIR"_s, u"GITHUB_TOKEN"_s })
        application.insert(name, u"value of "_s + name);
    application.insert(u"CODEX_HOME"_s, home + u"/codex-home"_s);
    application.insert(u"CLAUDE_CONFIG_DIR"_s, home + u"/claude-home"_s);
    const AgentCLIEnvironment::LocationContext context{ home, application };
    const QString codexAccount = home + u"/codex-account"_s;
    TestEnvironment::writeFile(codexAccount + u"/config.toml"_s,
        "model_provider = \"proxy\"\n[model_providers.proxy]\nenv_key = \"ANTHROPIC_AUTH_TOKEN\"\n");
    TestEnvironment::writeFile(home + u"/claude-home/.claude.json"_s,
        R"({"mcpServers": {"search": {"command": "search-mcp", "env": {"KEY": "${OPENAI_API_KEY}"}}}})");

    const struct {
        const char *name;
        ChildAgent agent;
        QHash<QString, QString> cliVariables;
        QHash<QString, QString> overrides;
        QStringList kept;
        QStringList removed;
    } cases[] = {
        { "codex", ChildAgent::Codex, {}, {},
            { u"OPENAI_API_KEY"_s, u"OPENAI_BASE_URL"_s, u"CODEX_API_KEY"_s, u"CODEX_HOME"_s, u"GITHUB_TOKEN"_s },
            { u"ANTHROPIC_API_KEY"_s, u"ANTHROPIC_AUTH_TOKEN"_s, u"ANTHROPIC_BASE_URL"_s,
                u"CLAUDE_CODE_OAUTH_TOKEN"_s } },
        { "codex whose account's config.toml names a variable", ChildAgent::Codex,
            { { u"CODEX_HOME"_s, codexAccount } }, {}, { u"ANTHROPIC_AUTH_TOKEN"_s, u"OPENAI_API_KEY"_s },
            { u"ANTHROPIC_API_KEY"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s } },
        { "codex given a variable by its caller", ChildAgent::Codex, {}, { { u"ANTHROPIC_API_KEY"_s, u"set"_s } },
            { u"ANTHROPIC_API_KEY"_s }, { u"ANTHROPIC_AUTH_TOKEN"_s } },
        { "claude whose MCP server names a variable", ChildAgent::Claude, {}, {},
            { u"ANTHROPIC_API_KEY"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s, u"OPENAI_API_KEY"_s, u"CODEX_HOME"_s,
                u"GITHUB_TOKEN"_s },
            { u"OPENAI_BASE_URL"_s, u"CODEX_API_KEY"_s } },
        { "claude of another account", ChildAgent::Claude, { { u"CLAUDE_CONFIG_DIR"_s, home + u"/other"_s } }, {},
            { u"ANTHROPIC_API_KEY"_s }, { u"OPENAI_API_KEY"_s, u"OPENAI_BASE_URL"_s, u"CODEX_API_KEY"_s } },
    };
    for (const auto &c : cases) {
        const QProcessEnvironment environment
            = AgentCLIEnvironment::childEnvironment(u"/usr/bin/agent"_s, c.cliVariables, c.overrides, context, c.agent);
        for (const QString &name : c.kept)
            EXPECT_TRUE(environment.contains(name)) << c.name << ": " << name.toStdString();
        for (const QString &name : c.removed)
            EXPECT_FALSE(environment.contains(name)) << c.name << ": " << name.toStdString();
    }
    EXPECT_TRUE(
        AgentCLIEnvironment::childEnvironment(u"/usr/bin/agent"_s, {}, {}, context).contains(u"OPENAI_API_KEY"_s))
        << "a child of no agent keeps everything";
}

// The Claude login once opened the terminal with the application's PATH alone, where a launcher
// script installed beside its node could not start.
TEST(AgentCLIEnvironment, TheLoginTerminalGetsTheChildsPathAndNothingElse)
{
    const QString bin = TestEnvironment::scratchHome() + u"/node/bin"_s;
    QDir().mkpath(bin);
    QProcessEnvironment application;
    application.insert(u"PATH"_s, u"/usr/bin"_s);
    application.insert(u"KEEP"_s, u"1"_s);
    const QProcessEnvironment environment
        = AgentCLIEnvironment::terminalEnvironment(bin + u"/claude"_s, { TestEnvironment::scratchHome(), application });
    EXPECT_TRUE(environment.value(u"PATH"_s).startsWith(bin + u":/usr/bin"_s));
    EXPECT_EQ(environment.value(u"KEEP"_s), u"1"_s);
    EXPECT_FALSE(environment.contains(u"HOME"_s)) << "only PATH is the child's";
}
