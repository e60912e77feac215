#include "git_view_driver.h"
#include "path_override.h"
#include "test_environment.h"
#include "test_repository.h"
#include "test_window.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/diff_panel_model.h"
#include "viewmodel/session/session.h"
#include "wait_until.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GitPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)

using namespace Qt::StringLiterals;

namespace {

const QByteArray tenLines = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

// The git views in a window of their own over a real repository of the test's home, driven by
// mouse and keyboard. The views and the window's git are those the application uses: a signed-in
// window's view model whose project is the repository.
class GitWindow : public testing::Test
{
protected:
    GitWindow()
    {
        repo.write(u"notes.txt"_s, tenLines);
        repo.commitAll(u"First"_s);
        vm.conversationFeature().setActiveFolder(repo.root());
        vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 760);
        view.setColor(QColor(0x1e, 0x1e, 0x20)); // the window behind the panel
    }
    // The window's first snapshot is read before a test changes the repository: a read in the
    // middle of its changes would show the rows of a state no refresh asked for.
    void SetUp() override { ASSERT_TRUE(loaded()); }
    ~GitWindow() override
    {
        view.setSource({});
        BackgroundJob::waitForAll();
        QCoreApplication::processEvents();
    }

    // Shows the diff panel, or a host item with both sheets ready to be presented.
    void show(const QString &qml)
    {
        QVariantMap properties{ { u"controller"_s, QVariant::fromValue(&git) } };
        // The diff panel's model, as the window's parts hand it over.
        if (qml.endsWith(u"/DiffPanelView.qml"_s)) {
            panel.setController(&git);
            properties.insert(u"panel"_s, QVariant::fromValue(&panel));
        }
        view.setInitialProperties(properties);
        view.setSource(QUrl(qml));
        ASSERT_TRUE(view.errors().isEmpty()) << view.errors().value(0).toString().toStdString();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void showSheet(const char *name)
    {
        const QString host = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/SheetHost.qml"_s,
            "import QtQuick\nimport Corvane.Ui.Git\nimport Corvane.ViewModel\n"
            "Item {\n"
            "    id: root\n"
            "    required property GitPanelViewModel controller\n"
            "    property alias popup: popup\n"
            "    GitSheetPopup { id: popup; sheet: "
                + QByteArray(name)
                + " }\n"
                  "    Component { id: github; GitHubSheet { sheet: GitHubSheetModel { controller: root.controller } } "
                  "}\n"
                  "    Component {\n"
                  "        id: history\n"
                  "        VersionHistorySheet { history: VersionHistorySheetModel { controller: root.controller } }\n"
                  "    }\n"
                  "}\n");
        show(QUrl::fromLocalFile(host).toString());
        ASSERT_TRUE(view.rootObject());
        popup = view.rootObject()->property("popup").value<QObject *>();
        ASSERT_TRUE(popup);
        QMetaObject::invokeMethod(popup, "open");
        ASSERT_TRUE(waitUntil(
            [&] { return isOpen() && (drive.item(u"continueButton"_s, false) || drive.item(u"commitList"_s)); }));
        // A frame lays the sheet out, so the places of its items are where the pointer finds them.
        view.grabWindow();
    }
    bool isOpen() const { return popup && popup->property("opened").toBool(); }

    bool loaded()
    {
        return waitUntil([&] { return !git.isLoadingGitData() && git.state().repositoryRoot; });
    }
    void refresh()
    {
        git.refreshGitState();
        ASSERT_TRUE(loaded());
    }

    // Opens the file's row and waits for its loaded lines.
    void openFile(const QString &path)
    {
        drive.openFile(path);
        ASSERT_TRUE(waitUntil([&] { return git.state().diffLinesByFile.contains(path); }));
    }
    void pressLineButton(const QString &lineText, const QString &button)
    {
        drive.saveScreenshot("diff-line-actions");
        drive.pressLineButton(lineText, button);
    }

    TestRepository repo;
    QString statusText() const { return vm.session()->statusText(); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    GitPanelViewModel &git = *vm.git()->panel();
    DiffPanelModel panel;
    QQuickView view;
    GitViewDriver drive{ view };
    QObject *popup = nullptr;
};

TEST_F(GitWindow, StagingOneAddedLineStagesExactlyThatLine)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nalso added\nten\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();
    openFile(u"notes.txt"_s);
    drive.saveScreenshot("diff-panel");

    pressLineButton(u"added alone"_s, u"diffLineStageButton"_s);
    ASSERT_TRUE(waitUntil([&] {
        return !repo.git({ u"diff"_s, u"--cached"_s }).isEmpty() && !git.isLoadingGitData();
    }));
    EXPECT_EQ(GitViewDriver::changedLines(repo.git({ u"diff"_s, u"--cached"_s })), QStringList{ u"+added alone"_s });
    EXPECT_EQ(GitViewDriver::changedLines(repo.git({ u"diff"_s })), QStringList{ u"+also added"_s });
}

// Without the pointer: Tab reaches the lines, the first change shows its actions, Return stages it;
// the arrows reach the next change, whose revert Delete asks for.
TEST_F(GitWindow, TheKeyboardStagesAndRevertsAChange)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nalso added\nten\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();
    openFile(u"notes.txt"_s);
    QQuickItem *lines = drive.item(u"diffLines"_s);
    ASSERT_TRUE(lines);
    // The panel has the keyboard, as it has once the user clicked in it.
    view.rootObject()->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] {
        QTest::keyClick(&view, Qt::Key_Tab);
        return lines->hasActiveFocus();
    }));
    const auto currentShowsActions = [&](const QString &text) {
        QQuickItem *row = drive.diffLineRow(text);
        return row && drive.item(u"currentLineFrame"_s, true, row) && drive.item(u"diffLineStageButton"_s, true, row);
    };
    ASSERT_TRUE(waitUntil([&] { return currentShowsActions(u"added alone"_s); }));
    drive.saveScreenshot("diff-panel-keyboard");
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return !repo.git({ u"diff"_s, u"--cached"_s }).isEmpty() && !git.isLoadingGitData();
    }));
    EXPECT_EQ(GitViewDriver::changedLines(repo.git({ u"diff"_s, u"--cached"_s })), QStringList{ u"+added alone"_s });

    // The lines were read again: the focus goes back to them and down to the next change.
    ASSERT_TRUE(waitUntil([&] {
        if (QQuickItem *reloaded = drive.item(u"diffLines"_s); reloaded && !reloaded->hasActiveFocus())
            reloaded->forceActiveFocus(Qt::TabFocusReason);
        if (!currentShowsActions(u"also added"_s))
            QTest::keyClick(&view, Qt::Key_Down);
        return currentShowsActions(u"also added"_s);
    }));
    QTest::keyClick(&view, Qt::Key_Delete);
    // git writes the file anew: waited for whole, not merely for the line to be gone.
    const QByteArray reverted = "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";
    ASSERT_TRUE(waitUntil([&] { return repo.read(u"notes.txt"_s) == reverted; }))
        << repo.read(u"notes.txt"_s).value_or("(none)").data();
    EXPECT_EQ(repo.git({ u"diff"_s }), QByteArray());
}

TEST_F(GitWindow, RevertingABlockTakesExactlyThatBlockFromTheFile)
{
    repo.write(u"notes.txt"_s, "one\nTWO\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\nafter ten\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();
    openFile(u"notes.txt"_s);

    // The block replaces "two" with "TWO": reverting from its added line takes back both.
    pressLineButton(u"TWO"_s, u"diffLineRevertButton"_s);
    // git writes the file anew: read while it does, the file may be missing for a moment.
    ASSERT_TRUE(waitUntil([&] { return repo.read(u"notes.txt"_s).value_or(QByteArray()).contains("\ntwo\n"); }));
    EXPECT_EQ(repo.read(u"notes.txt"_s), tenLines + "after ten\n");
    EXPECT_TRUE(repo.git({ u"diff"_s, u"--cached"_s }).isEmpty());
}

// A modified binary file and new empty and binary files each get their row: the binary ones
// marked, opening to say they have no lines to show.
TEST_F(GitWindow, EveryChangedFileHasARow)
{
    repo.write(u"logo.png"_s, QByteArray("\x89PNG\0\x01", 6));
    repo.commitAll(u"Logo"_s);
    repo.write(u"logo.png"_s, QByteArray("\x89PNG\0\x02", 6));
    repo.write(u"empty.txt"_s, "");
    repo.write(u"new.bin"_s, QByteArray("\0\1\2", 3));
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();

    for (const QString &path : { u"logo.png"_s, u"empty.txt"_s, u"new.bin"_s })
        ASSERT_TRUE(waitUntil([&] { return drive.textItem(path) != nullptr; })) << path.toStdString();
    EXPECT_EQ(drive.item(u"noLocalChangesState"_s), nullptr);
    const auto binaryMarked = [&](const QString &path) {
        QQuickItem *header = drive.textItem(path)->parentItem();
        return drive.item(u"binaryMark"_s, true, header) != nullptr;
    };
    EXPECT_TRUE(binaryMarked(u"logo.png"_s));
    EXPECT_TRUE(binaryMarked(u"new.bin"_s));
    EXPECT_FALSE(binaryMarked(u"empty.txt"_s));

    ASSERT_TRUE(waitUntil([&] { return drive.click(drive.textItem(u"logo.png"_s)); }));
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(u"Binary file: no lines to show."_s) != nullptr; }));
    drive.saveScreenshot("diff-panel-binary");
}

// Revert all, and a revert that deletes a new file, ask first and name what goes; cancelled,
// nothing changes.
TEST_F(GitWindow, DiscardingAsksFirst)
{
    repo.write(u"notes.txt"_s, "one\nTWO\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
    repo.write(u"draft.txt"_s, "first\nsecond\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();

    const auto question = [&] {
        QQuickItem *text = drive.item(u"discardQuestion"_s);
        return text ? text->property("text").toString() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return drive.click(u"revertAllButton"_s); }));
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    EXPECT_EQ(question(),
        u"Revert all discards the unstaged changes of 1 file: 1 line added and 1 line removed. This cannot be "
        "undone."_s);
    drive.saveScreenshot("diff-panel-confirmation");
    ASSERT_TRUE(drive.click(u"cancelDiscardButton"_s));
    ASSERT_TRUE(waitUntil([&] { return question().isEmpty(); }));
    EXPECT_TRUE(repo.read(u"notes.txt"_s)->contains("TWO"));

    openFile(u"draft.txt"_s);
    pressLineButton(u"second"_s, u"diffLineRevertButton"_s);
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    EXPECT_EQ(question(), u"Reverting deletes the new file draft.txt with its 2 lines. This cannot be undone."_s);
    ASSERT_TRUE(drive.click(u"confirmDiscardButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(repo.path(u"draft.txt"_s)); }));

    ASSERT_TRUE(waitUntil([&] { return drive.click(u"revertAllButton"_s); }));
    ASSERT_TRUE(waitUntil([&] { return drive.click(u"confirmDiscardButton"_s); }));
    ASSERT_TRUE(waitUntil([&] { return repo.read(u"notes.txt"_s) == tenLines; }));
    ASSERT_TRUE(waitUntil([&] { return statusText() == u"Reverted all unstaged changes"_s; }));
}

// A merge stopped on a conflict in notes.txt: its row says "conflict" and opens to the markers,
// with no block actions; revert all leaves it out and says so; stage all asks first.
TEST_F(GitWindow, AFileInConflictShowsItsMarkersAndIsLeftOut)
{
    repo.write(u"draft.txt"_s, "draft\n");
    repo.commitAll(u"Draft"_s);
    repo.mergeConflicting(u"notes.txt"_s, "one\nours\n", "one\ntheirs\n");
    const QByteArray conflicted = *repo.read(u"notes.txt"_s);
    repo.write(u"draft.txt"_s, "draft\nmore\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();

    openFile(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(u"<<<<<<< HEAD"_s) && drive.textItem(u">>>>>>> topic"_s); }));
    QQuickItem *header = drive.textItem(u"notes.txt"_s)->parentItem();
    EXPECT_TRUE(drive.item(u"conflictMark"_s, true, header));
    EXPECT_FALSE(drive.item(u"additionsCount"_s, true, header));
    EXPECT_TRUE(drive.item(u"conflictNote"_s));
    // The markers stand out from both sides' lines.
    for (const QString &marker : { u"<<<<<<< HEAD"_s, u"======="_s, u">>>>>>> topic"_s })
        EXPECT_TRUE(drive.diffLineRow(marker)->property("isConflictMarker").toBool()) << marker.toStdString();
    for (const QString &side : { u"ours"_s, u"theirs"_s })
        EXPECT_FALSE(drive.diffLineRow(side)->property("isConflictMarker").toBool()) << side.toStdString();
    // Pointing at a marker offers nothing to stage or revert.
    for (int turn = 0; turn < 5; ++turn) {
        drive.pointAt(drive.centre(drive.textItem(u"======="_s)));
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(drive.item(u"diffLineStageButton"_s));
    drive.saveScreenshot("diff-panel-conflict");

    const auto question = [&] {
        QQuickItem *text = drive.item(u"discardQuestion"_s);
        return text ? text->property("text").toString() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return drive.click(u"stageAllButton"_s); }));
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    EXPECT_TRUE(question().startsWith(u"notes.txt still holds conflict markers."_s)) << question().toStdString();
    ASSERT_TRUE(drive.click(u"cancelDiscardButton"_s));
    ASSERT_TRUE(waitUntil([&] { return question().isEmpty(); }));
    EXPECT_FALSE(repo.git({ u"ls-files"_s, u"-u"_s }).isEmpty()) << "nothing staged";

    ASSERT_TRUE(drive.click(u"revertAllButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    EXPECT_TRUE(question().contains(u"of 1 file: 1 line added and 0 lines removed. notes.txt is in conflict"_s))
        << question().toStdString();
    ASSERT_TRUE(drive.click(u"confirmDiscardButton"_s));
    ASSERT_TRUE(waitUntil([&] { return repo.read(u"draft.txt"_s) == "draft\n"; }));
    EXPECT_EQ(repo.read(u"notes.txt"_s), conflicted);
    EXPECT_TRUE(waitUntil([&] {
        return statusText() == u"Reverted all unstaged changes. notes.txt is in conflict and stays as it is."_s;
    })) << statusText().toStdString();
}

// A `git mv` with a change is one row "old → new" that opens to the change; two changes far apart
// in one file are two hunks with the count of the unchanged lines between them.
TEST_F(GitWindow, ARenameIsOneRowAndHunksStandApart)
{
    QByteArray twenty;
    for (int line = 1; line <= 20; ++line)
        twenty += "line " + QByteArray::number(line) + '\n';
    repo.write(u"long.txt"_s, twenty);
    repo.commitAll(u"Long"_s);
    repo.git({ u"mv"_s, u"notes.txt"_s, u"renamed.txt"_s });
    repo.write(u"renamed.txt"_s, tenLines + "eleven\n");
    repo.git({ u"add"_s, u"renamed.txt"_s });
    repo.write(
        u"long.txt"_s, twenty.replace("line 3\n", "third, changed\n").replace("line 15\n", "fifteenth, changed\n"));
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();

    const QString rename = u"notes.txt \u2192 renamed.txt"_s;
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(rename) != nullptr; }));
    EXPECT_FALSE(drive.textItem(u"notes.txt"_s));
    EXPECT_FALSE(drive.textItem(u"renamed.txt"_s));
    ASSERT_TRUE(waitUntil([&] { return drive.click(drive.textItem(rename)); }));
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(u"eleven"_s) != nullptr; }));
    drive.saveScreenshot("diff-panel-rename");
    ASSERT_TRUE(waitUntil([&] { return drive.click(drive.textItem(rename)); }));

    openFile(u"long.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(u"fifteenth, changed"_s) != nullptr; }));
    QQuickItem *separator = drive.item(u"hunkSeparator"_s);
    ASSERT_TRUE(separator);
    const QQuickItem *between = drive.textItem(u"\u22EF 5 unchanged lines"_s);
    ASSERT_TRUE(between);
    const auto yOf = [&](const QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
    EXPECT_LT(yOf(drive.textItem(u"third, changed"_s)), yOf(between));
    EXPECT_LT(yOf(between), yOf(drive.textItem(u"fifteenth, changed"_s)));
    drive.saveScreenshot("diff-panel-hunks");
}

// A staged block shows apart, under its heading, with unstage instead of stage and revert, and
// the status line says what happened.
TEST_F(GitWindow, AStagedBlockShowsStagedWithUnstage)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nadded alone\nthree\nfour\nfive\nsix\nseven\neight\nnine\nalso added\nten\n");
    show(u"qrc:/Corvane/Ui/Git/DiffPanelView.qml"_s);
    refresh();
    openFile(u"notes.txt"_s);
    pressLineButton(u"added alone"_s, u"diffLineStageButton"_s);
    ASSERT_TRUE(waitUntil([&] { return statusText() == u"Staged change"_s && !git.isLoadingGitData(); }));

    ASSERT_TRUE(waitUntil([&] { return drive.item(u"stagedHeading"_s) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *text = drive.textItem(u"added alone"_s);
        if (!text)
            return false;
        drive.pointAt(drive.centre(text));
        QQuickItem *row = drive.diffLineRow(u"added alone"_s);
        return row && drive.item(u"diffLineUnstageButton"_s, true, row)
            && !drive.item(u"diffLineStageButton"_s, true, row) && !drive.item(u"diffLineRevertButton"_s, true, row);
    }));
    drive.saveScreenshot("diff-panel-staged");

    pressLineButton(u"added alone"_s, u"diffLineUnstageButton"_s);
    ASSERT_TRUE(waitUntil([&] { return statusText() == u"Unstaged change"_s; }));
    EXPECT_TRUE(repo.git({ u"diff"_s, u"--cached"_s }).isEmpty());
    EXPECT_EQ(
        GitViewDriver::changedLines(repo.git({ u"diff"_s })), (QStringList{ u"+added alone"_s, u"+also added"_s }));
}

TEST_F(GitWindow, CommitAndPushSetsTheUpstream)
{
    TestRepository remote(u"remote.git"_s, false);
    remote.git({ u"init"_s, u"-q"_s, u"--bare"_s });
    repo.git({ u"remote"_s, u"add"_s, u"origin"_s, remote.root() });
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    refresh();
    ASSERT_TRUE(git.canPushGitBranch());

    showSheet("github");
    ASSERT_TRUE(waitUntil([&] { return drive.item(u"selectedStepMark"_s) && loaded(); }));
    QQuickItem *message = drive.item(u"commitMessageField"_s);
    ASSERT_TRUE(drive.click(message));
    drive.type(u"Add eleven"_s);
    drive.saveScreenshot("github-sheet");
    ASSERT_TRUE(drive.click(u"continueButton"_s));

    ASSERT_TRUE(waitUntil([&] { return !isOpen(); }, std::chrono::seconds(30)));
    EXPECT_EQ(repo.gitText({ u"rev-parse"_s, u"--abbrev-ref"_s, u"main@{upstream}"_s }), u"origin/main"_s);
    EXPECT_EQ(remote.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s, u"main"_s }), u"Add eleven"_s);
    EXPECT_EQ(statusText(), u"Push complete"_s);
}

TEST_F(GitWindow, APushFailureKeepsTheSheetOpenWithTwoLines)
{
    repo.git({ u"remote"_s, u"add"_s, u"origin"_s, TestEnvironment::scratchHome() + u"/no-such-remote"_s });
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    refresh();

    showSheet("github");
    ASSERT_TRUE(drive.click(drive.item(u"commitMessageField"_s)));
    drive.type(u"Add eleven"_s);
    ASSERT_TRUE(drive.click(u"continueButton"_s));

    QQuickItem *error = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (error = drive.item(u"sheetError"_s)) != nullptr; }, std::chrono::seconds(30)));
    const QStringList lines = error->property("text").toString().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), u"Commit created, but push failed."_s);
    EXPECT_FALSE(lines.at(1).trimmed().isEmpty());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(repo.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s }), u"Add eleven"_s);
}

TEST_F(GitWindow, WithoutGhThePullRequestStepSaysSo)
{
    PathOverride gitOnly(PathOverride::folderWithGitOnly(), true);
    repo.git({ u"remote"_s, u"add"_s, u"origin"_s, TestEnvironment::scratchHome() + u"/elsewhere"_s });
    refresh();
    ASSERT_TRUE(git.canPushGitBranch());
    ASSERT_FALSE(git.state().isGitHubCLIInstalled);

    showSheet("github");
    // The sheet's rows may be made anew by any turn of the event loop: each is found again.
    const auto title = [&] { return drive.textItem(u"Commit and create PR"_s); };
    const auto row = [&] { return title()->parentItem()->parentItem(); };
    ASSERT_TRUE(waitUntil([&] { return title() != nullptr; }));
    EXPECT_EQ(row()->property("unavailableReason").toString(), u"GitHub CLI (`gh`) is not installed."_s);
    EXPECT_FALSE(row()->property("isAvailable").toBool());
    QTest::mouseClick(&view, Qt::LeftButton, {}, drive.centre(title()));
    ASSERT_TRUE(title());
    EXPECT_FALSE(row()->property("isSelected").toBool());
    // Pointing at the dimmed row tells why.
    EXPECT_TRUE(waitUntil([&] {
        if (QQuickItem *shown = title())
            drive.pointAt(drive.centre(shown));
        return drive.textItem(u"GitHub CLI (`gh`) is not installed."_s) != nullptr;
    }));
}

TEST_F(GitWindow, ADetachedHeadCannotPush)
{
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    repo.commitAll(u"Second"_s);
    repo.git({ u"checkout"_s, u"-q"_s, u"--detach"_s, u"HEAD~1"_s });
    repo.git({ u"remote"_s, u"add"_s, u"origin"_s, TestEnvironment::scratchHome() + u"/elsewhere"_s });
    refresh();

    showSheet("github");
    QQuickItem *caption = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (caption = drive.item(u"stepCaption"_s)) != nullptr; }));
    EXPECT_EQ(caption->property("text").toString(), u"Cannot push from detached HEAD."_s);
    QQuickItem *push = drive.textItem(u"Commit and push"_s)->parentItem()->parentItem();
    EXPECT_FALSE(push->property("isAvailable").toBool());
    EXPECT_EQ(drive.item(u"branchName"_s)->property("text").toString(), u"detached"_s);

    // Every local branch can be switched to, none is marked current.
    ASSERT_TRUE(drive.click(u"branchToggle"_s));
    QQuickItem *main = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (main = drive.textItem(u"main"_s)) != nullptr; }));
    QQuickItem *branchRow = main->parentItem()->parentItem();
    EXPECT_TRUE(branchRow->isEnabled());
    EXPECT_EQ(drive.item(u"currentBranchMark"_s, true, branchRow), nullptr);
    drive.saveScreenshot("github-sheet-branches");
}

TEST_F(GitWindow, CheckingOutACommitClosesTheHistory)
{
    repo.write(u"notes.txt"_s, tenLines + "eleven\n");
    repo.commitAll(u"Second"_s);
    const QString first = repo.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    refresh();

    showSheet("history");
    ASSERT_TRUE(waitUntil([&] { return drive.textItem(u"First"_s) != nullptr; }));
    drive.saveScreenshot("version-history-sheet");
    // The sheet says what the checkout does to the working tree, to the eye and to a screen reader.
    QQuickItem *effect = drive.item(u"checkoutEffect"_s);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_TRUE(effect->property("text").toString().contains(u"detached HEAD"_s));
    QAccessibleInterface *go = QAccessible::queryAccessibleInterface(drive.item(u"goToSelectedVersionButton"_s));
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(QAccessible::Description), effect->property("text").toString());
    ASSERT_TRUE(drive.click(drive.textItem(u"First"_s)));
    // The checkout's own line, before the window's sessions reload says its own.
    QStringList statusLine;
    // Goes before the list it fills: the sessions reload may still say its line after the test.
    QObject listening;
    QObject::connect(
        vm.session(), &SessionViewModel::statusTextChanged, &listening, [&] { statusLine.append(statusText()); });
    ASSERT_TRUE(drive.click(u"goToSelectedVersionButton"_s));

    ASSERT_TRUE(waitUntil([&] { return !isOpen(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(statusLine.contains(u"Checked out "_s + first.left(8))) << statusLine.join(u", "_s).toStdString();
    EXPECT_EQ(repo.head(), first);
    EXPECT_TRUE(repo.git({ u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s }, {}, { 1 }).isEmpty());
}

} // namespace
