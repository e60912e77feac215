#include "platform/terminal/terminal_paths.h"
#include "platform/terminal/terminal_session.h"
#include "ui/terminal/terminal_dock_geometry.h"
#include "viewmodel/terminal/dock_terminal_view_model.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DirectoryCase {
    const char *name;
    std::optional<QString> reported;
    std::optional<QString> expected;
};

class ReportedDirectories : public testing::TestWithParam<DirectoryCase>
{
};

} // namespace

TEST_P(ReportedDirectories, BecomePlainPaths)
{
    EXPECT_EQ(TerminalPaths::normalizedDirectoryPath(GetParam().reported), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ReportedDirectories,
    testing::Values(DirectoryCase{ "Absent", std::nullopt, std::nullopt },
        DirectoryCase{ "Blank", u" \n\t"_s, std::nullopt },
        DirectoryCase{ "PaddedPath", u"  /srv/work \n"_s, u"/srv/work"_s },
        DirectoryCase{ "PlainPath", u"/Users/me/My Proj/"_s, u"/Users/me/My Proj/"_s },
        DirectoryCase{ "FileURL", u"file:///Users/me/My%20Proj/"_s, u"/Users/me/My Proj"_s },
        DirectoryCase{ "FileURLWithHost", u"file://build-box/home/me/src"_s, u"/home/me/src"_s },
        DirectoryCase{ "FileURLOfTheRoot", u"file:///"_s, u"/"_s },
        // As a shell's printf of "$PWD" spells it: spaces, letters beyond ASCII and a per cent sign
        // as they are.
        DirectoryCase{ "FileURLSpelledAsThePath", u"file://box/home/Ann L\u00e9e/100% done/"_s,
            u"/home/Ann L\u00e9e/100% done"_s },
        DirectoryCase{ "NotAURL", u"file://[bad"_s, u"file://[bad"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// The header names the folder the shell starts in: the one the shell reported, else the project,
// else the home folder; a folder that is not on disk (a project moved since its chats were
// written) is passed over, never left for the application's own working folder.
TEST(DockTerminalViewModel, HeaderNamesTheReportedFolderElseTheProjectElseHome)
{
    const QString project = QDir::homePath() + u"/projects/corvane"_s;
    ASSERT_TRUE(QDir().mkpath(project + u"/docs"_s));
    DockTerminalViewModel model(project, u"/bin/zsh"_s);
    EXPECT_EQ(model.headerSubtitle(), u"corvane  \u00B7  zsh"_s);

    QSignalSpy changed(&model, &DockTerminalViewModel::headerSubtitleChanged);
    model.updateCurrentDirectory(u"file://"_s + project + u"/docs/\n"_s);
    EXPECT_EQ(model.headerSubtitle(), u"docs  \u00B7  zsh"_s);
    EXPECT_EQ(model.currentDirectory(), project + u"/docs"_s);
    EXPECT_EQ(model.startingFolder(), project + u"/docs"_s);
    model.updateCurrentDirectory(u"   "_s); // clears the report: back to the project
    EXPECT_EQ(model.currentDirectory(), std::nullopt);
    EXPECT_EQ(model.headerSubtitle(), u"corvane  \u00B7  zsh"_s);
    EXPECT_EQ(changed.count(), 2);

    const QString home = QDir::homePath();
    const QString moved = home + u"/projects/moved-away"_s;
    QDir(moved).removeRecursively();
    const struct {
        const char *name;
        std::optional<QString> project;
        std::optional<QString> reported;
        QString starts;
    } cases[] = {
        { "NoProject", std::nullopt, std::nullopt, home },
        { "MovedProject", moved, std::nullopt, home },
        { "RemovedReportedFolder", project, moved, project },
        { "Root", u"/"_s, std::nullopt, u"/"_s },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        DockTerminalViewModel dock(test.project, u"/bin/bash"_s);
        dock.updateCurrentDirectory(test.reported);
        EXPECT_EQ(dock.startingFolder(), test.starts);
        EXPECT_EQ(dock.headerSubtitle(), TerminalPaths::folderName(test.starts) + u"  \u00B7  bash"_s);
    }
}

// The header stays one line whatever the folder is called: a line break or a tab in its name (a
// folder the shell moved into, or the project's) shows as a blank, and markup as written.
TEST(DockTerminalViewModel, HeaderShowsAFolderNameWithLineBreaksOnOneLine)
{
    const QString project = QDir::homePath() + u"/projects/first\nsecond\tthird <b>x"_s;
    ASSERT_TRUE(QDir().mkpath(project + u"/in\r\nner"_s));
    DockTerminalViewModel model(project, u"/bin/zsh"_s);
    EXPECT_EQ(model.headerSubtitle(), u"first second third <b>x  \u00B7  zsh"_s);
    model.updateCurrentDirectory(project + u"/in\r\nner"_s);
    EXPECT_EQ(model.headerSubtitle(), u"in ner  \u00B7  zsh"_s);
}

TEST(DockTerminalViewModel, TokensAskForOneLaunchAndAFocusEachTime)
{
    DockTerminalViewModel model(u"/srv/p"_s, u"/bin/sh"_s);
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.launchToken(), 0);
    model.startIfNeeded();
    model.startIfNeeded(); // only the focus moves
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(model.launchToken(), 1);
    EXPECT_EQ(model.focusToken(), 2);

    model.markProcessTerminated(3);
    EXPECT_FALSE(model.isRunning());
    model.restart();
    EXPECT_TRUE(model.isRunning());
    EXPECT_FALSE(model.hasStatusMessage());
    EXPECT_EQ(model.launchToken(), 2);
    EXPECT_EQ(model.focusToken(), 3);
}

TEST(DockTerminalViewModel, ExitNotices)
{
    const std::pair<std::optional<int>, QString> cases[] = {
        { std::nullopt, u"Shell exited."_s },
        { 0, u"Shell exited."_s },
        { 1, u"Shell exited with status 1."_s },
        { 130, u"Shell exited with status 130."_s },
        { -2, u"Shell exited with status -2."_s },
    };
    for (const auto &[code, notice] : cases) {
        DockTerminalViewModel model(std::nullopt, u"/bin/sh"_s);
        model.startIfNeeded();
        model.markProcessTerminated(code);
        EXPECT_FALSE(model.isRunning());
        EXPECT_EQ(model.statusMessage(), notice);
    }
}

TEST(TerminalDockGeometry, ResizeDragsStayWithinTheBounds)
{
    const struct {
        double start;
        double translation;
        double height;
    } cases[] = {
        { 220, -80, 300 }, // up makes it taller
        { 220, 50, 170 },
        { 220, 500, 150 }, // stops at the floor however far it goes
        { 220, -900, 520 },
        { 100, 0, 150 }, // a press alone pulls a height outside the bounds in
        { 600, 0, 520 },
        { 300, 0, 300 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TerminalDockGeometry::resizedPanelHeight(c.start, c.translation), c.height)
            << c.start << c.translation;
}

TEST(TerminalSession, DockEnvironment_PassesTheSessionAsATerminalEmulatorDoes)
{
    for (const char *name : { "LANG", "LC_ALL", "LC_CTYPE" })
        qunsetenv(name);
    qputenv("SSH_AUTH_SOCK", "/run/user/1000/keyring/ssh");
    qputenv("USER", "corvane-user");
    qputenv("TERM", "dumb");
    qputenv("COLUMNS", "80");
    qputenv("PWD", "/somewhere/else");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--force-dark-mode");
    qputenv("INSIDE_CORVANE_TERMINAL", "0");

    // Without any locale of the user's, a UTF-8 one every system has.
    QStringList environment = TerminalSession::dockEnvironment();
    EXPECT_EQ(
        environment.mid(0, 3), (QStringList{ u"TERM=xterm-256color"_s, u"COLORTERM=truecolor"_s, u"LANG=C.UTF-8"_s }));
    EXPECT_EQ(environment.last(), u"INSIDE_CORVANE_TERMINAL=1"_s);
    for (const QString &passed :
        { u"SSH_AUTH_SOCK=/run/user/1000/keyring/ssh"_s, u"USER=corvane-user"_s, u"HOME="_s + QDir::homePath() })
        EXPECT_TRUE(environment.contains(passed)) << passed.toStdString();
    for (const QString &name : { u"TERM="_s, u"COLORTERM="_s, u"INSIDE_CORVANE_TERMINAL="_s, u"LANG="_s })
        EXPECT_EQ(environment.filter(QRegularExpression(u"^"_s + name)).size(), 1) << name.toStdString();
    for (const QString &name : { u"COLUMNS="_s, u"PWD="_s, u"QTWEBENGINE_CHROMIUM_FLAGS="_s })
        EXPECT_TRUE(environment.filter(QRegularExpression(u"^"_s + name)).isEmpty()) << name.toStdString();

    // The user's own locale is passed as it is.
    qputenv("LANG", "de_DE.UTF-8");
    environment = TerminalSession::dockEnvironment();
    EXPECT_EQ(environment.filter(QRegularExpression(u"^LANG="_s)), QStringList{ u"LANG=de_DE.UTF-8"_s });
}
