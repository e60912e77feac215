#include "git_view_driver.h"
#include "main_window_loader.h"
#include "path_override.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_repository.h"
#include "test_window.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray tenLines = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

// The application's window, signed in, whose new chat's project is a repository of the test's
// home (the project the window remembers), with the git views reached as a person reaches them.
class GitInWindow : public testing::Test
{
protected:
    GitInWindow()
    {
        repo.write(u"notes.txt"_s, tenLines);
        repo.commitAll(u"First"_s);
        UserDefaults::setValue(Preferences::lastActiveProjectPath.key, repo.root());
    }
    ~GitInWindow() override
    {
        object.reset();
        settleBackgroundWork();
    }

    void open()
    {
        object = createMainWindow(loader, vm);
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        drive = std::make_unique<GitViewDriver>(*window);
        // The window's git reads the repository once the window has signed in.
        ASSERT_TRUE(waitUntil(
            [&] {
                return !vm.session()->isRefreshing() && git->repositoryRootText() == repo.root()
                    && !git->isLoadingGitData();
            },
            60s));
        QObject::connect(vm.session(), &SessionViewModel::statusTextChanged, vm.session(),
            [this] { statusLine.append(vm.session()->statusText()); });
    }
    // Opens the plus panel's row and waits for the sheet it presents.
    QObject *openSheetFromPlusPanel(const QString &row, const QString &popupName, const QString &readyItem)
    {
        const bool shown = waitUntil([&] {
            if (!drive->item(row))
                drive->click(u"composerPlusButton"_s);
            QQuickItem *choice = drive->item(row);
            return choice && choice->isEnabled() && choice->mapToScene({}).y() > 100;
        });
        if (!shown)
            return nullptr;
        drive->saveScreenshot("window-plus-panel");
        // Found again: the panel may have made its rows anew meanwhile.
        if (!drive->click(drive->item(row)))
            return nullptr;
        auto *popup = window->findChild<QObject *>(popupName);
        if (!popup || !waitUntil([&] { return popup->property("opened").toBool() && drive->item(readyItem); }))
            return nullptr;
        // A frame lays the sheet out, so the places of its items are where the pointer finds them.
        window->grabWindow();
        return popup;
    }

    TestRepository repo;
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
    std::unique_ptr<GitViewDriver> drive;
    GitPanelViewModel *git = vm.git()->panel();
    QStringList statusLine;
};

} // namespace

// The Changes toggle opens the diff panel over the window's repository: staging one added line
// stages exactly that line, reverting a block takes exactly that block from the file.
TEST_F(GitInWindow, TheDiffPanelStagesALineAndRevertsABlock)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nTEN\n");
    open();
    ASSERT_TRUE(drive->click(u"diffPanelToggle"_s));
    ASSERT_TRUE(waitUntil([&] { return drive->item(u"diffPanelView"_s) && !git->state().diffFiles.isEmpty(); }));
    drive->openFile(u"notes.txt"_s);
    drive->saveScreenshot("window-diff-panel");

    drive->pressLineButton(u"added alone"_s, u"diffLineStageButton"_s);
    ASSERT_TRUE(waitUntil([&] {
        return !repo.git({ u"diff"_s, u"--cached"_s }).isEmpty() && !git->isLoadingGitData();
    }));
    EXPECT_EQ(GitViewDriver::changedLines(repo.git({ u"diff"_s, u"--cached"_s })), QStringList{ u"+added alone"_s });
    EXPECT_TRUE(statusLine.contains(u"Staging change..."_s)) << statusLine.join(u", "_s).toStdString();

    // The open row reads the file again after the snapshot that followed the stage.
    drive->pressLineButton(u"TEN"_s, u"diffLineRevertButton"_s);
    ASSERT_TRUE(waitUntil([&] { return repo.read(u"notes.txt"_s).value_or(QByteArray()).endsWith("\nten\n"); }));
    EXPECT_EQ(*repo.read(u"notes.txt"_s), "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
    EXPECT_EQ(GitViewDriver::changedLines(repo.git({ u"diff"_s, u"--cached"_s })), QStringList{ u"+added alone"_s });
}

// The plus panel's GitHub row presents the GitHub sheet over the window's repository: without `gh`
// the pull request is unavailable and says why; committing and pushing to the bare remote sets the
// upstream, and the window's status line tells it.
TEST_F(GitInWindow, TheGitHubSheetCommitsAndPushesToTheRemote)
{
    PathOverride gitOnly(PathOverride::folderWithGitOnly(), true);
    TestRepository remote(u"remote.git"_s, false);
    remote.git({ u"init"_s, u"-q"_s, u"--bare"_s });
    repo.git({ u"remote"_s, u"add"_s, u"origin"_s, remote.root() });
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    open();

    QObject *sheet = openSheetFromPlusPanel(u"plusPanelGitHubRow"_s, u"gitHubSheetPopup"_s, u"commitMessageField"_s);
    ASSERT_TRUE(sheet);
    QQuickItem *pullRequest = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pullRequest = drive->textItem(u"Commit and create PR"_s)) != nullptr; }));
    EXPECT_EQ(pullRequest->parentItem()->parentItem()->property("unavailableReason").toString(),
        u"GitHub CLI (`gh`) is not installed."_s);
    ASSERT_TRUE(drive->click(drive->item(u"commitMessageField"_s)));
    drive->type(u"Add eleven"_s);
    drive->saveScreenshot("window-github-sheet");
    ASSERT_TRUE(drive->click(u"continueButton"_s));

    ASSERT_TRUE(waitUntil([&] { return !sheet->property("opened").toBool(); }, 30s));
    EXPECT_EQ(repo.gitText({ u"rev-parse"_s, u"--abbrev-ref"_s, u"main@{upstream}"_s }), u"origin/main"_s);
    EXPECT_EQ(remote.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s, u"main"_s }), u"Add eleven"_s);
    EXPECT_EQ(vm.session()->statusText(), u"Push complete"_s);
}

// The plus panel's Version History row presents the window's commits; checking one out says so in
// the status line, closes the sheet, leaves HEAD detached there and reloads the window's sessions.
TEST_F(GitInWindow, VersionHistoryChecksOutACommitAndReloadsTheSessions)
{
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    repo.commitAll(u"Second"_s);
    const QString first = repo.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    open();

    QObject *sheet
        = openSheetFromPlusPanel(u"plusPanelVersionHistoryRow"_s, u"versionHistorySheetPopup"_s, u"commitList"_s);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return drive->textItem(u"First"_s) != nullptr; }));
    ASSERT_TRUE(drive->click(drive->textItem(u"First"_s)));
    drive->saveScreenshot("window-version-history-sheet");
    ASSERT_TRUE(drive->click(u"goToSelectedVersionButton"_s));

    ASSERT_TRUE(waitUntil([&] { return !sheet->property("opened").toBool(); }, 30s));
    EXPECT_EQ(repo.head(), first);
    EXPECT_TRUE(repo.git({ u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s }, {}, { 1 }).isEmpty());
    const qsizetype checkedOut = statusLine.indexOf(u"Checked out "_s + first.left(8));
    ASSERT_GE(checkedOut, 0) << statusLine.join(u", "_s).toStdString();
    EXPECT_TRUE(waitUntil([&] { return statusLine.indexOf(u"Loading recent sessions..."_s, checkedOut) > checkedOut; }))
        << statusLine.join(u", "_s).toStdString();
}
