#include "session_reload_counter.h"
#include "test_repository.h"
#include "test_window.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/session/session.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window's git over a real repository of the test's home: a signed-in window whose project is
// the repository, its copies going to the test's clipboard.
class SourceControlTest : public testing::Test
{
protected:
    SourceControlTest()
    {
        repo.write(u"notes.txt"_s, "one\ntwo\nthree\n");
        repo.commitAll(u"First"_s);
        vm.services().clipboard->setWriter([this](const QString &text) {
            clipboard = text;
            return true;
        });
        vm.conversationFeature().setActiveFolder(repo.root());
        vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        EXPECT_TRUE(settled());
    }
    ~SourceControlTest() override
    {
        BackgroundJob::waitForAll();
        QCoreApplication::processEvents();
    }

    const GitRepositoryView &state() const { return git.state().repository.get(); }
    bool isLoading() const { return state().isLoadingGitData; }
    bool settled()
    {
        return waitUntil([&] { return !isLoading(); });
    }
    bool refreshed()
    {
        git.refreshGitState();
        return settled();
    }
    QString statusText() const { return vm.session()->statusText(); }

    TestRepository repo;
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    SourceControl &git = vm.sourceControl();
    GitPanelViewModel &panel = *vm.git()->panel();
    VirtualClock &clock = *ports.clock;
    QString clipboard;
};

TEST_F(SourceControlTest, AFolderOutsideARepositoryShowsWhy)
{
    const QString plain = TestEnvironment::scratchHome() + u"/plain"_s;
    QDir().mkpath(plain);
    git.setProjectPath(plain);
    const quint64 generation = state().diffContentRefreshGeneration;
    ASSERT_TRUE(refreshed());
    EXPECT_FALSE(state().repositoryRoot);
    EXPECT_EQ(state().unavailableReason, u"Current folder is not a Git repository."_s);
    EXPECT_EQ(state().pushAvailability.reason, u"Current folder is not a Git repository."_s);
    EXPECT_EQ(state().targetFolderPath, plain);
    EXPECT_EQ(state().diffContentRefreshGeneration, generation + 1);
}

// Any number of requests during a load give exactly one more load, after the first one's result.
TEST_F(SourceControlTest, RequestsDuringALoadCollapseIntoOneMore)
{
    QSignalSpy loading(&panel, &GitPanelViewModel::loadingChanged);
    for (int request = 0; request < 3; ++request)
        git.refreshGitState();
    ASSERT_TRUE(waitUntil([&] { return loading.count() == 4; }));
    EXPECT_FALSE(isLoading());
    QCoreApplication::processEvents();
    EXPECT_EQ(loading.count(), 4); // started, applied, the follow-up started, applied
}

TEST_F(SourceControlTest, EverySnapshotDiscardsLoadedDiffs)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(state().diffFiles, (QList<GitDiffFile>{ { u"notes.txt"_s, 1, 0 } }));
    git.loadGitFileDiff(u"notes.txt"_s);
    git.loadGitFileDiff(u"notes.txt"_s);
    EXPECT_EQ(state().patchLoadingPaths, QSet<QString>{ u"notes.txt"_s });
    ASSERT_TRUE(waitUntil([&] { return state().diffLinesByFile.contains(u"notes.txt"_s); }));
    EXPECT_TRUE(state().patchLoadingPaths.isEmpty());

    const quint64 generation = state().diffContentRefreshGeneration;
    ASSERT_TRUE(refreshed());
    EXPECT_TRUE(state().diffLinesByFile.isEmpty());
    EXPECT_EQ(state().diffContentRefreshGeneration, generation + 1);
}

TEST_F(SourceControlTest, AFailedBlockActionSaysSoAndCanBeTriedAgain)
{
    repo.write(u"notes.txt"_s, "one\nTWO\nthree\n");
    ASSERT_TRUE(refreshed());
    git.loadGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return state().diffLinesByFile.contains(u"notes.txt"_s); }));
    GitDiffLine added;
    for (const GitDiffLine &line : state().diffLinesByFile.value(u"notes.txt"_s)) {
        if (line.text == "TWO"_L1)
            added = line;
    }
    ASSERT_TRUE(added.actionPatchID);

    // The file changed under the loaded diff: its block no longer applies.
    repo.write(u"notes.txt"_s, "something else entirely\n");
    QSignalSpy inFlight(&panel, &GitPanelViewModel::actionsInFlightChanged);
    QSignalSpy loads(&panel, &GitPanelViewModel::loadingChanged);
    QSignalSpy notices(&panel, &GitPanelViewModel::actionNoticeChanged);
    git.revertGitLine(u"notes.txt"_s, added);
    EXPECT_TRUE(panel.isGitLineActionInFlight(u"notes.txt"_s, added));
    git.revertGitLine(u"notes.txt"_s, added);
    EXPECT_EQ(statusText(), u"Reverting change..."_s);
    ASSERT_TRUE(waitUntil([&] { return !panel.isGitLineActionInFlight(u"notes.txt"_s, added); }));
    EXPECT_EQ(inFlight.count(), 2);
    EXPECT_NE(statusText(), u"Reverting change..."_s);
    EXPECT_FALSE(statusText().isEmpty());
    EXPECT_EQ(loads.count(), 0); // no refresh after a failure
    EXPECT_EQ(notices.count(), 1);
    EXPECT_TRUE(panel.actionNoticeIsFailure());
    EXPECT_EQ(panel.actionNotice(), statusText()) << "the panel's notice says what the status line says";
    EXPECT_EQ(*repo.read(u"notes.txt"_s), "something else entirely\n");
}

TEST_F(SourceControlTest, CopyingADiffMarksItForAWhile)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    git.copyGitFileDiff(u" notes.txt "_s);
    EXPECT_EQ(state().diffCopyLoadingKeys, QSet<QString>{ u"notes.txt"_s });
    ASSERT_TRUE(waitUntil([&] { return state().diffCopyLoadingKeys.isEmpty(); }));
    EXPECT_TRUE(clipboard.contains(u"+four"_s));
    EXPECT_EQ(statusText(), u"Copied diff for notes.txt"_s);
    EXPECT_EQ(state().diffCopiedKeys, QSet<QString>{ u"notes.txt"_s });
    clock.advance(std::chrono::milliseconds(1199));
    EXPECT_FALSE(state().diffCopiedKeys.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(state().diffCopiedKeys.isEmpty());

    clipboard.clear();
    repo.git({ u"checkout"_s, u"--"_s, u"notes.txt"_s });
    git.copyGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return state().diffCopyLoadingKeys.isEmpty(); }));
    EXPECT_EQ(statusText(), u"No diff to copy"_s);
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_TRUE(state().diffCopiedKeys.isEmpty());
}

TEST_F(SourceControlTest, SheetOperationsRefuseWithoutStartingAndReportTheirEnd)
{
    git.reset();
    vm.session()->setStatusText(u"Ready"_s);
    const auto refused = git.commitGitChanges(u"msg"_s, true);
    ASSERT_TRUE(refused.isFinished());
    EXPECT_EQ(refused.result(), u"No Git repository selected."_s);
    EXPECT_EQ(statusText(), u"Ready"_s);

    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    auto committed = git.commitGitChanges(u"  Add four \n"_s, true);
    EXPECT_EQ(statusText(), u"Committing changes..."_s);
    ASSERT_TRUE(waitUntil([&] { return committed.isFinished(); }));
    EXPECT_EQ(committed.result(), std::nullopt);
    EXPECT_EQ(statusText(), u"Commit created"_s);
    EXPECT_EQ(repo.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s }), u"Add four"_s);

    const auto reloads = countSessionReloads(vm.sessionFeature());
    const QString first = repo.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    auto checkout = git.checkoutGitCommit(first);
    ASSERT_TRUE(waitUntil([&] { return checkout.isFinished(); }));
    EXPECT_TRUE(reloads->statusesShown.contains(u"Checked out "_s + first.left(8)));
    EXPECT_EQ(reloads->count, 1);
}

// While a run works the repository is read on the run's clocks (a loop, and a quiet spell after
// edits), with fewer commits, and the loaded rows of files still changed stay; the run's end reads
// it again at once, as an idle window does.
TEST_F(SourceControlTest, WhileARunWorksTheRepositoryIsReadOnTheRunsClocks)
{
    using std::chrono::milliseconds;
    repo.write(u"other.txt"_s, "other\n");
    repo.commitAll(u"Other"_s);
    for (int i = 0; i < 34; ++i)
        repo.git({ u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"Step %1"_s.arg(i) });
    const int commits = repo.gitText({ u"rev-list"_s, u"--count"_s, u"HEAD"_s }).toInt();
    ASSERT_GT(commits, SourceControl::activeRunCommitLimit);
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    repo.write(u"other.txt"_s, "other, changed\n");
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(state().commits.size(), commits);
    git.loadGitFileDiff(u"notes.txt"_s);
    git.loadGitFileDiff(u"other.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return state().diffLinesByFile.size() == 2; }));
    const quint64 generation = state().diffContentRefreshGeneration;

    // Edits before the run are not followed; during it, one read comes after the last of a burst.
    git.noteRunFileEdits();
    clock.advance(milliseconds(1000));
    EXPECT_FALSE(isLoading());
    git.setRunActive(true);
    EXPECT_FALSE(isLoading());
    repo.git({ u"checkout"_s, u"--"_s, u"other.txt"_s });
    for (int edit = 0; edit < 5; ++edit) {
        git.noteRunFileEdits();
        clock.advance(milliseconds(100));
    }
    clock.advance(milliseconds(549));
    EXPECT_FALSE(isLoading());
    clock.advance(milliseconds(1));
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().commits.size(), SourceControl::activeRunCommitLimit);
    EXPECT_EQ(state().diffLinesByFile.keys(), QStringList{ u"notes.txt"_s });
    EXPECT_EQ(state().diffContentRefreshGeneration, generation);

    // The loop's first read comes a whole period after the run started.
    clock.advance(milliseconds(12000 - 1050 - 1));
    EXPECT_FALSE(isLoading());
    clock.advance(milliseconds(1));
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());

    git.setRunActive(false);
    EXPECT_TRUE(isLoading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().commits.size(), commits);
    EXPECT_TRUE(state().diffLinesByFile.isEmpty());
    EXPECT_EQ(state().diffContentRefreshGeneration, generation + 1);
    clock.advance(milliseconds(60000));
    EXPECT_FALSE(isLoading());
}

// Reset, the window's git forgets the repository and its runs' clocks without reading it again; a
// window that follows no folder asks git nothing (the test's own folder is inside a repository,
// which git would find).
TEST_F(SourceControlTest, ResetAndNoFolderShowNoRepository)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    git.loadGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return !state().diffLinesByFile.isEmpty(); }));
    const quint64 generation = state().diffContentRefreshGeneration;
    git.setRunActive(true);
    git.noteRunFileEdits();
    git.reset();
    const GitRepositoryView initial;
    EXPECT_EQ(state().repositoryRoot, std::nullopt);
    EXPECT_EQ(state().unavailableReason, initial.unavailableReason);
    EXPECT_EQ(state().pushAvailability, initial.pushAvailability);
    EXPECT_TRUE(state().diffFiles.isEmpty() && state().commits.isEmpty());
    EXPECT_TRUE(state().diffLinesByFile.isEmpty());
    EXPECT_EQ(state().diffContentRefreshGeneration, generation);
    EXPECT_FALSE(git.state().isRunActive);
    git.setRunActive(false);
    clock.advance(std::chrono::milliseconds(60000));
    EXPECT_FALSE(isLoading());

    git.setProjectPath(QString());
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(state().repositoryRoot, std::nullopt);
    EXPECT_EQ(state().unavailableReason, initial.unavailableReason);
    EXPECT_EQ(state().targetFolderPath, std::nullopt);
}

} // namespace
