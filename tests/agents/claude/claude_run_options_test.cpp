#include "agents/claude/claude_run_options.h"
#include "agents/computeruse/computer_use_bridge.h"
#include "fake_claude.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

const QString tool = u"mcp__corvane_permissions__approval_prompt"_s;

QString builtCorvane()
{
    return TestEnvironment::binaryDir() + u"/src/app/corvane"_s;
}

// The user turns computer use on in settings.
void allowComputerUse()
{
    UserDefaults::setValue(Preferences::computerUseEnabled.key, true);
}

// Every test starts with the probes unasked and our built executable as the bridge.
class RunOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        forgetProbeResults();
        setPermissionBridgeExecutablePath(builtCorvane());
    }
    void TearDown() override
    {
        setPermissionBridgeExecutablePath(std::nullopt);
        forgetProbeResults();
    }

    // The arguments with the configuration file's path replaced by <config>.
    static QStringList withConfigPlaceholder(QStringList arguments)
    {
        const qsizetype at = arguments.indexOf(u"--mcp-config"_s);
        if (at >= 0 && at + 1 < arguments.size())
            arguments[at + 1] = u"<config>"_s;
        return arguments;
    }
    static QString configPath(const QStringList &arguments)
    {
        const qsizetype at = arguments.indexOf(u"--mcp-config"_s);
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    }
};

struct OptionCase {
    const char *name;
    RunOptionInputs inputs;
    bool computerUseAllowed;
    QStringList expected; // after "-p" "hi"
    QStringList servers; // in the configuration file
};

void PrintTo(const OptionCase &c, std::ostream *out)
{
    *out << c.name;
}

class RunOptionArguments : public RunOptions, public testing::WithParamInterface<OptionCase>
{
};

} // namespace

TEST_P(RunOptionArguments, AppendsTheOptionsInOrder)
{
    const OptionCase &c = GetParam();
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    if (c.computerUseAllowed)
        allowComputerUse();

    auto built = buildRunOptionArguments(claude.executable(), c.inputs, { u"-p"_s, u"hi"_s });
    ASSERT_TRUE(built) << userMessage(built.error()).toStdString();
    EXPECT_EQ(withConfigPlaceholder(built->arguments), QStringList({ u"-p"_s, u"hi"_s }) + c.expected);

    const QString config = configPath(built->arguments);
    EXPECT_EQ(config.isEmpty(), c.servers.isEmpty());
    if (!config.isEmpty()) {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("mcpServers"_L1).toObject().keys(), c.servers);
    }
    built->cleanup.run();
    EXPECT_FALSE(!config.isEmpty() && QFile::exists(config)) << "the cleanup removes the configuration file";
}

INSTANTIATE_TEST_SUITE_P(Claude, RunOptionArguments,
    testing::Values(
        OptionCase{ "AskWithBridgeEffortAndModel",
            { u"sonnet"_s, u"high"_s, ToolPermissionMode::Ask, false, u"ignored in native mode"_s, u" S1 "_s }, false,
            { u"--permission-prompt-tool"_s, tool, u"--mcp-config"_s, u"<config>"_s, u"--append-system-prompt"_s,
                u"ignored in native mode"_s, u"--permission-mode"_s, u"default"_s, u"--effort"_s, u"high"_s,
                u"--model"_s, u"sonnet"_s },
            { u"corvane_permissions"_s } },
        // The CLI offers its plan tools in print mode only with a permission prompt tool.
        OptionCase{ "PlanWithBridge", { {}, {}, ToolPermissionMode::Plan, false, {}, u"S1"_s }, false,
            { u"--permission-prompt-tool"_s, tool, u"--mcp-config"_s, u"<config>"_s, u"--permission-mode"_s,
                u"plan"_s },
            { u"corvane_permissions"_s } },
        OptionCase{ "AutoIsAutoWhenTheHelpListsIt", { {}, {}, ToolPermissionMode::Auto, false, {}, {} }, false,
            { u"--permission-mode"_s, u"auto"_s }, {} },
        OptionCase{ "FullAccessIgnoresTheBridgeAndKeepsPromptBlanks",
            { {}, u""_s, ToolPermissionMode::FullAccess, false, u"  keep blanks  "_s, u"S1"_s }, false,
            { u"--add-dir"_s, u"/"_s, u"--append-system-prompt"_s, u"  keep blanks  "_s, u"--permission-mode"_s,
                u"bypassPermissions"_s, u"--dangerously-skip-permissions"_s },
            {} },
        OptionCase{ "PlanLeavesOutABlankPromptAndAnEmptyModel",
            { u""_s, {}, ToolPermissionMode::Plan, false, u" \n "_s, {} }, false, { u"--permission-mode"_s, u"plan"_s },
            {} },
        OptionCase{ "BridgeAndComputerUseShareOneFile", { {}, {}, ToolPermissionMode::Ask, true, {}, u"S1"_s }, true,
            { u"--permission-prompt-tool"_s, tool, u"--mcp-config"_s, u"<config>"_s, u"--permission-mode"_s,
                u"default"_s },
            { u"corvane_computer_use_local"_s, u"corvane_permissions"_s } },
        OptionCase{ "ComputerUseAloneHasNoPromptTool", { {}, {}, ToolPermissionMode::Plan, true, {}, {} }, true,
            { u"--mcp-config"_s, u"<config>"_s, u"--permission-mode"_s, u"plan"_s },
            { u"corvane_computer_use_local"_s } },
        OptionCase{ "ComputerUseWithoutTheUsersConsentWritesNoFile", { {}, {}, ToolPermissionMode::Plan, true, {}, {} },
            false, { u"--permission-mode"_s, u"plan"_s }, {} },
        OptionCase{ "ConsentAloneAddsNoServerToARunThatDidNotAskForIt",
            { {}, {}, ToolPermissionMode::Plan, false, {}, {} }, true, { u"--permission-mode"_s, u"plan"_s }, {} },
        OptionCase{ "EffortAboveWhatTheCliTakesIsItsHighest",
            { {}, u"ultracode"_s, ToolPermissionMode::Plan, false, {}, {} }, false,
            { u"--permission-mode"_s, u"plan"_s, u"--effort"_s, u"max"_s }, {} },
        OptionCase{ "EffortSpellingIsTheCliLevel", { {}, u"extra-high"_s, ToolPermissionMode::Plan, false, {}, {} },
            false, { u"--permission-mode"_s, u"plan"_s, u"--effort"_s, u"xhigh"_s }, {} },
        OptionCase{ "EffortThatIsNoLevelIsLeftOut", { {}, u"turbo"_s, ToolPermissionMode::Plan, false, {}, {} }, false,
            { u"--permission-mode"_s, u"plan"_s }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunOptions, ConfigurationFileNamesBothServersInSortedPrettyJson)
{
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    allowComputerUse();
    auto built = buildRunOptionArguments(
        claude.executable(), { {}, {}, ToolPermissionMode::Auto, true, {}, u"  BRIDGE-1 \n"_s }, {});
    ASSERT_TRUE(built);
    const QString path = configPath(built->arguments);
    ASSERT_FALSE(path.isEmpty());

    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    static const QRegularExpression name(
        u"^corvane-mcp-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s);
    EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_LT(bytes.indexOf("corvane_computer_use_local"), bytes.indexOf("corvane_permissions")) << "keys sorted";
    EXPECT_TRUE(bytes.contains("\n    \"mcpServers\": {\n")) << "pretty printed";
    const QString folder = TestEnvironment::scratchHome() + u"/.corvane/computer-use/runtime"_s;
    const QJsonObject expected{ { u"mcpServers"_s,
        QJsonObject{
            { u"corvane_permissions"_s,
                QJsonObject{ { u"type"_s, u"stdio"_s }, { u"command"_s, builtCorvane() },
                    { u"args"_s, QJsonArray{ u"--corvane-permission-bridge"_s } },
                    { u"env"_s, QJsonObject{ { u"CORVANE_PERMISSION_BRIDGE_SESSION_ID"_s, u"BRIDGE-1"_s } } } } },
            { u"corvane_computer_use_local"_s,
                QJsonObject{ { u"type"_s, u"stdio"_s }, { u"command"_s, u"/usr/bin/python3"_s },
                    { u"args"_s, QJsonArray{ folder + u"/corvane_computer_use_mcp.py"_s } }, { u"cwd"_s, folder },
                    { u"env"_s,
                        QJsonObject{ { u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, *AppPaths::ownExecutable() } } } } },
        } } };
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(), expected);
    QFile script(folder + u"/corvane_computer_use_mcp.py"_s);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << "the server is installed for the run";
    EXPECT_EQ(script.readAll(), ComputerUseBridge::serverScript());

    built->cleanup.run();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RunOptions, CleanupRunsWhenTheOptionsAreDropped)
{
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    QString path;
    {
        auto built
            = buildRunOptionArguments(claude.executable(), { {}, {}, ToolPermissionMode::Ask, false, {}, u"S"_s }, {});
        ASSERT_TRUE(built);
        path = configPath(built->arguments);
        ASSERT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RunOptions, BridgeThatCannotBeNamedFailsTheBuild)
{
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    const auto blank
        = buildRunOptionArguments(claude.executable(), { {}, {}, ToolPermissionMode::Ask, false, {}, u" \t"_s }, {});
    ASSERT_FALSE(blank);
    EXPECT_EQ(userMessage(blank.error()), u"Corvane permission bridge session id was invalid."_s);

    setPermissionBridgeExecutablePath(TestEnvironment::scratchHome() + u"/no-such-corvane"_s);
    const auto missing
        = buildRunOptionArguments(claude.executable(), { {}, {}, ToolPermissionMode::Auto, false, {}, u"S"_s }, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(userMessage(missing.error()), u"Corvane permission bridge executable was not found."_s);
    EXPECT_FALSE(canUseNativePermissionBridge(ToolPermissionMode::Auto, u"S"_s, claude.executable()));
}

TEST_F(RunOptions, OneShotThatCannotWriteItsFileKeepsTheArgumentsItWasGiven)
{
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    allowComputerUse();
    const QByteArray temporary = qgetenv("TMPDIR");
    // A file where the temporary folder should be.
    qputenv(
        "TMPDIR", TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/not-a-folder"_s, "x").toLocal8Bit());
    BuiltOptions built = buildOneShotOptionArguments(
        claude.executable(), { u"m"_s, {}, ToolPermissionMode::FullAccess, true, {}, u"S"_s }, { u"-p"_s });
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
    EXPECT_EQ(built.arguments, QStringList{ u"-p"_s });
    EXPECT_TRUE(built.cleanup.isEmpty());

    const BuiltOptions titled = buildOneShotOptionArguments(
        claude.executable(), { u"haiku"_s, {}, ToolPermissionMode::Ask, false, {}, u"S"_s }, {});
    EXPECT_EQ(titled.arguments, QStringList({ u"--permission-mode"_s, u"default"_s, u"--model"_s, u"haiku"_s }));
}

// At start the configuration files of runs a killed process left behind are removed; those a
// running CLI was given, and those just written for a run that is starting, stay.
TEST_F(RunOptions, LeftoverConfigurationFilesAreSweptButNotThoseInUse)
{
    const QByteArray temporary = qgetenv("TMPDIR");
    const QString folder = TestEnvironment::scratchHome() + u"/tmp"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("TMPDIR", QFile::encodeName(folder));
    const auto file = [&](const QString &name, int ageSeconds) {
        const QString path = TestEnvironment::writeFile(folder + u'/' + name, "{}");
        QFile stamped(path);
        EXPECT_TRUE(stamped.open(QIODevice::ReadWrite));
        stamped.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    };
    const QString leftover = file(u"corvane-mcp-1B2C.json"_s, 7200);
    const QString inUse = file(u"corvane-mcp-3D4E.json"_s, 7200);
    const QString starting = file(u"corvane-mcp-5F60.json"_s, 1);
    const QString unrelated = file(u"other-mcp.json"_s, 7200);
    QProcess cli;
    cli.start(u"/bin/sh"_s, { u"-c"_s, u"sleep 300"_s, u"claude"_s, u"--mcp-config"_s, inUse });
    ASSERT_TRUE(cli.waitForStarted());

    EXPECT_EQ(removeLeftoverMCPConfigFiles(), 1);
    cli.kill();
    cli.waitForFinished();
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString &kept : { inUse, starting, unrelated })
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
}

TEST_F(RunOptions, ProbesAskTheCliOncePerProcessEvenWhenTheyFail)
{
    const FakeClaude claude(FakeClaude::Behaviour::HelpFails);
    EXPECT_EQ(permissionModeArgument(ToolPermissionMode::Auto, claude.executable()), u"acceptEdits"_s);
    EXPECT_EQ(permissionModeArgument(ToolPermissionMode::Auto, claude.executable()), u"acceptEdits"_s);
    EXPECT_TRUE(supportedEffortLevels(claude.executable()).isEmpty());
    EXPECT_EQ(claude.probes(), QStringList{ u"help"_s });

    const FakeClaude older(FakeClaude::Behaviour::PromptToolUnknown, u"older-claude"_s);
    EXPECT_FALSE(supportsPermissionPromptTool(older.executable()));
    EXPECT_FALSE(canUseNativePermissionBridge(ToolPermissionMode::Ask, u"S"_s, older.executable()));
    EXPECT_EQ(older.probes(), QStringList{ u"version"_s });
}

// The window asks the CLI's help and prompt tool before any run: a run that needs an answer the
// window is still finding out waits for it, and the CLI is asked each question once.
TEST_F(RunOptions, ARunWaitsForTheProbesTheWindowStartedInsteadOfAskingAgain)
{
    const FakeClaude claude(FakeClaude::Behaviour::HelpWaitsForRelease);
    std::thread window([&] { prepareRunProbes(claude.location()); });
    ASSERT_TRUE(waitUntil([&] { return claude.probes().contains(u"help"_s); }));
    QStringList levels;
    std::thread run([&] { levels = supportedEffortLevels(claude.executable()); });
    // A run that asked again would start a second help probe, which also waits for the release.
    waitUntil([&] { return claude.probes().count(u"help"_s) > 1; }, std::chrono::seconds(2));
    claude.release();
    window.join();
    run.join();
    QStringList probes = claude.probes();
    probes.sort();
    EXPECT_EQ(probes, (QStringList{ u"help"_s, u"version"_s }));
    EXPECT_FALSE(levels.isEmpty());
    EXPECT_TRUE(supportsPermissionPromptTool(claude.executable()));
    EXPECT_EQ(claude.probes().size(), 2) << "both answers kept";
}

TEST_F(RunOptions, NativeBridgeNeedsAModeThatAsksASessionAndAPromptToolCli)
{
    const FakeClaude claude(FakeClaude::Behaviour::Succeeds);
    EXPECT_TRUE(canUseNativePermissionBridge(ToolPermissionMode::Ask, u"S"_s, claude.executable()));
    EXPECT_TRUE(canUseNativePermissionBridge(ToolPermissionMode::Auto, u"S"_s, claude.executable()));
    EXPECT_TRUE(canUseNativePermissionBridge(ToolPermissionMode::Plan, u"S"_s, claude.executable()));
    EXPECT_FALSE(canUseNativePermissionBridge(ToolPermissionMode::FullAccess, u"S"_s, claude.executable()));
    EXPECT_FALSE(canUseNativePermissionBridge(ToolPermissionMode::Ask, u"  "_s, claude.executable()));
    EXPECT_FALSE(canUseNativePermissionBridge(ToolPermissionMode::Ask, std::nullopt, claude.executable()));
}

TEST(ClaudeHelpText, ListsThePermissionModesAndEffortLevels)
{
    const QString help = QString::fromUtf8(TestEnvironment::readFixture(u"claude-cli/help.txt"_s));
    EXPECT_EQ(parsePermissionModeChoices(help),
        QSet<QString>({ u"acceptEdits"_s, u"auto"_s, u"bypassPermissions"_s, u"manual"_s, u"dontAsk"_s, u"plan"_s }));
    EXPECT_EQ(parseEffortChoices(help), QStringList({ u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s }));

    EXPECT_TRUE(parsePermissionModeChoices(u"--permission-mode <mode>  Permission mode (default)"_s).isEmpty());
    EXPECT_TRUE(parsePermissionModeChoices(u"(choices: \"x\") --permission-mode <mode>"_s).isEmpty());
    EXPECT_EQ(parseEffortChoices(u"  --effort <level>  Effort (choices: \"low\", \"high\")\n  --fast"_s),
        QStringList({ u"low"_s, u"high"_s }));
    EXPECT_TRUE(parseEffortChoices(u"  --effort <level>  Effort level (see the docs)\n  --fast (a, b)"_s).isEmpty());
    EXPECT_TRUE(parseEffortChoices(u"  --effort-mode <m>  (a, b)"_s).isEmpty());
}

TEST(ClaudeEffortArgument, IsTheNearestLevelTheCliTakes)
{
    const QStringList pinned{ u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s };
    struct Case {
        QString effort;
        QStringList accepted;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        { u"high"_s, pinned, u"high"_s },
        { u"ultra"_s, pinned, u"max"_s },
        { u"ultracode"_s, pinned, u"max"_s },
        { u"Extra_High"_s, pinned, u"xhigh"_s },
        { u"medium"_s, { u"low"_s, u"high"_s }, u"low"_s },
        { u"low"_s, { u"high"_s, u"max"_s }, u"high"_s },
        { u"whatever"_s, pinned, std::nullopt },
        { u"ultra"_s, {}, u"ultra"_s }, // the CLI lists nothing: passed as given
        { u"ultra"_s, { u"fast"_s, u"slow"_s }, std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(effortArgument(c.effort, c.accepted), c.expected)
            << c.effort.toStdString() << " of " << c.accepted.join(u',').toStdString();
    }
}

// Only Full access, and only for root outside a sandbox, is a mode the CLI refuses at its start.
TEST(UnavailableMode, FullAccessForRootOutsideASandbox)
{
    for (const ToolPermissionMode mode : { ToolPermissionMode::Ask, ToolPermissionMode::Auto, ToolPermissionMode::Plan,
             ToolPermissionMode::FullAccess }) {
        for (const bool root : { false, true }) {
            for (const bool sandbox : { false, true }) {
                const bool refused = mode == ToolPermissionMode::FullAccess && root && !sandbox;
                EXPECT_EQ(unavailableModeText(mode, root, sandbox).has_value(), refused)
                    << rawValue(mode).toStdString() << " root " << root << " sandbox " << sandbox;
            }
        }
    }
}
