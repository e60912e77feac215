#include "agents/claude/claude_cli_location.h"
#include "agents/cli/provider_account_environment.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ClaudeCLIService::LocationContext;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

QString makeExecutable(const QString &path, bool executable = true)
{
    const QString written = writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(written,
        executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
    return written;
}

QString makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// A context whose home is a folder of the scratch home and whose PATH is the given text.
LocationContext contextWithPath(const std::optional<QString> &path)
{
    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, scratchHome());
    if (path)
        environment.insert(u"PATH"_s, *path);
    return { makeFolder(scratchHome() + u"/user"_s), environment };
}

bool claudeInstalledSystemWide()
{
    for (const QString &folder :
        { u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s, u"/usr/sbin"_s, u"/sbin"_s }) {
        if (QFileInfo::exists(folder + u"/claude"_s))
            return true;
    }
    return false;
}

} // namespace

TEST(ClaudeCLILocation, FixedInstallLocationsComeFirstAndMustBeExecutable)
{
    const LocationContext context = contextWithPath(std::nullopt);
    const QString local = makeExecutable(context.homeDirectory + u"/.local/bin/claude"_s);
    const QString claudeLocal = makeExecutable(context.homeDirectory + u"/.claude/local/claude"_s);
    makeExecutable(scratchHome() + u"/tools/claude"_s);
    LocationContext withPath = context;
    withPath.environment.insert(u"PATH"_s, scratchHome() + u"/tools"_s);

    EXPECT_EQ(ClaudeCLIService::locateClaudeExecutable(withPath), local);

    QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ClaudeCLIService::locateClaudeExecutable(withPath), claudeLocal);
}

TEST(ClaudeCLILocation, FindsClaudeOnTheInheritedPathAndInNodeVersionFolders)
{
    if (claudeInstalledSystemWide())
        GTEST_SKIP() << "a claude installed system-wide is found first";
    const QString onPath = makeExecutable(scratchHome() + u"/tools/claude"_s);
    EXPECT_EQ(ClaudeCLIService::locateClaudeExecutable(contextWithPath(scratchHome() + u"/tools"_s)), onPath);

    const LocationContext context = contextWithPath(std::nullopt);
    const QString inNvm = makeExecutable(context.homeDirectory + u"/.nvm/versions/node/20.11.1/bin/claude"_s);
    EXPECT_EQ(ClaudeCLIService::locateClaudeExecutable(context), inNvm);
}

TEST(ClaudeCLILocation, NothingFoundGivesNothing)
{
    if (claudeInstalledSystemWide())
        GTEST_SKIP() << "claude is installed system-wide on this machine";
    makeExecutable(scratchHome() + u"/tools/claude-not"_s);
    makeExecutable(scratchHome() + u"/tools/claude"_s, false);
    EXPECT_EQ(ClaudeCLIService::locateClaudeExecutable(contextWithPath(scratchHome() + u"/tools"_s)), std::nullopt);
}

TEST(ClaudeCLILocation, SearchFoldersAreTrimmedExistingAndUnique)
{
    const QString tools = makeFolder(scratchHome() + u"/tools"_s);
    const QString missing = scratchHome() + u"/missing"_s;
    const LocationContext context = contextWithPath(u"  "_s + tools + u" :/usr/bin::"_s + missing + u":"_s + tools);

    const QStringList folders = AgentCLIEnvironment::searchDirectories({}, context);

    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.mid(0, 2), (QStringList{ tools, u"/usr/bin"_s }));
    EXPECT_EQ(folders.count(tools), 1);
    EXPECT_EQ(folders.count(u"/usr/bin"_s), 1);
    EXPECT_FALSE(folders.contains(missing));
    for (const QString &folder : folders)
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

TEST(ClaudeCLILocation, UserInstallFoldersKeepTheirOrderAfterThePath)
{
    const LocationContext base = contextWithPath(u"/usr/bin"_s);
    const QString home = base.homeDirectory;
    const QString npmPrefix = scratchHome() + u"/npm-prefix"_s;
    writeFile(home + u"/.npmrc"_s, "registry=https://example.invalid/\nprefix = ~/.npm-packages\n");
    const QStringList expected{ u"/usr/bin"_s, makeFolder(home + u"/.local/bin"_s),
        makeFolder(home + u"/.claude/local"_s), makeFolder(home + u"/.npm-global/bin"_s),
        makeFolder(npmPrefix + u"/bin"_s), makeFolder(home + u"/.npm-packages/bin"_s),
        makeFolder(home + u"/.volta/bin"_s), makeFolder(home + u"/bin"_s) };
    LocationContext context = base;
    context.environment.insert(u"NPM_CONFIG_PREFIX"_s, npmPrefix);

    const QStringList folders = AgentCLIEnvironment::searchDirectories({}, context);

    QStringList ours;
    for (const QString &folder : folders) {
        if (expected.contains(folder))
            ours.append(folder);
    }
    EXPECT_EQ(ours, expected);
}

TEST(ClaudeCLILocation, NodeVersionFoldersFollowPlainTextOrderOfTheirNames)
{
    const LocationContext context = contextWithPath(std::nullopt);
    const QString nvm = context.homeDirectory + u"/.nvm/versions/node/"_s;
    const QString fnm = context.homeDirectory + u"/.fnm/node-versions/"_s;
    for (const char *version : { "20.11.1", "9.0.0", "18.20.4" })
        makeFolder(nvm + QLatin1StringView(version) + u"/bin"_s);
    makeFolder(fnm + u"v22.1.0/installation/bin"_s);
    makeFolder(fnm + u"v21.0.0"_s); // no installation inside: not a folder to search
    writeFile(nvm + u"notes.txt"_s, "not a version");

    const QStringList folders = AgentCLIEnvironment::searchDirectories({}, context);

    QStringList versions;
    for (const QString &folder : folders) {
        if (folder.startsWith(context.homeDirectory + u"/."_s))
            versions.append(folder.mid(context.homeDirectory.size()));
    }
    EXPECT_EQ(versions,
        (QStringList{ u"/.nvm/versions/node/18.20.4/bin"_s, u"/.nvm/versions/node/20.11.1/bin"_s,
            u"/.nvm/versions/node/9.0.0/bin"_s, u"/.fnm/node-versions/v22.1.0/installation/bin"_s }));
}

TEST(ClaudeCLILocation, ChildEnvironmentPutsTheExecutableFolderFirstAndKeepsTheRest)
{
    LocationContext context = contextWithPath(u"/usr/bin"_s);
    context.environment.insert(u"KEEP_ME"_s, u"1"_s);
    const QString executable = makeExecutable(scratchHome() + u"/some/where/bin/claude"_s);

    const QProcessEnvironment environment = ClaudeCLIService::childProcessEnvironment(executable, {}, context);

    const QStringList path = environment.value(u"PATH"_s).split(u':');
    ASSERT_GE(path.size(), 2);
    EXPECT_EQ(path.at(0), scratchHome() + u"/some/where/bin"_s);
    EXPECT_EQ(path.at(1), u"/usr/bin"_s);
    EXPECT_EQ(environment.value(u"KEEP_ME"_s), u"1"_s);
    EXPECT_EQ(environment.value(u"HOME"_s), scratchHome());
}

// A claude child gets no OpenAI or Codex key of the application's environment, its own keys it does.
TEST(ClaudeCLILocation, ChildEnvironmentCarriesNoKeyOfTheOtherAgent)
{
    LocationContext context = contextWithPath(u"/usr/bin"_s);
    for (const QString &name : { u"OPENAI_API_KEY"_s, u"CODEX_API_KEY"_s, u"ANTHROPIC_API_KEY"_s })
        context.environment.insert(name, u"key"_s);
    const auto environment = ClaudeCLIService::childProcessEnvironment(u"/usr/bin/claude"_s, {}, context);
    EXPECT_FALSE(environment.contains(u"OPENAI_API_KEY"_s));
    EXPECT_FALSE(environment.contains(u"CODEX_API_KEY"_s));
    EXPECT_EQ(environment.value(u"ANTHROPIC_API_KEY"_s), u"key"_s);
}

TEST(ClaudeCLILocation, BlankHomeIsReplacedByTheUsersHomeFolder)
{
    for (const std::optional<QString> &home : { std::optional<QString>(), std::optional(u"   "_s) }) {
        LocationContext context = contextWithPath(u"/usr/bin"_s);
        context.environment.remove(u"HOME"_s);
        if (home)
            context.environment.insert(u"HOME"_s, *home);
        const auto environment = ClaudeCLIService::childProcessEnvironment(u"/usr/bin/claude"_s, {}, context);
        EXPECT_EQ(environment.value(u"HOME"_s), context.homeDirectory);
    }
}

TEST(ClaudeCLILocation, AccountFolderAndOverridesReplaceInheritedValues)
{
    struct Case {
        const char *name;
        std::optional<QString> accountFolder;
        QHash<QString, QString> overrides;
        QString expectedConfigDir;
        std::optional<QString> expectedPath;
    };
    const QString inherited = scratchHome() + u"/inherited"_s;
    const QString account = scratchHome() + u"/account"_s;
    const QList<Case> cases{
        { "NoAccountKeepsTheInheritedFolder", std::nullopt, {}, inherited, std::nullopt },
        { "AccountFolderWins", account, {}, account, std::nullopt },
        { "OverridesWinOverTheAccount", account,
            { { u"CLAUDE_CONFIG_DIR"_s, u"/override"_s }, { u"PATH"_s, u"/only/this"_s } }, u"/override"_s,
            u"/only/this"_s },
    };
    for (const Case &test : cases) {
        LocationContext context = contextWithPath(u"/usr/bin"_s);
        context.environment.insert(u"CLAUDE_CONFIG_DIR"_s, inherited);
        ProviderAccountEnvironment::shared().setClaudeConfigDirectory(test.accountFolder);
        const auto environment
            = ClaudeCLIService::childProcessEnvironment(u"/usr/bin/claude"_s, test.overrides, context);
        EXPECT_EQ(environment.value(u"CLAUDE_CONFIG_DIR"_s), test.expectedConfigDir) << test.name;
        if (test.expectedPath) {
            EXPECT_EQ(environment.value(u"PATH"_s), *test.expectedPath) << test.name;
        }
    }
    ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt);
}
