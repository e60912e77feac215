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
