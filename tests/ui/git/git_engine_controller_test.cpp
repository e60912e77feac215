#include "test_repository.h"
#include "ui/git/git_engine_controller.h"
#include "viewmodel/base/background_job.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The controller over a real repository of the test's home.
class GitEngine : public testing::Test
{
protected:
    GitEngine()
    {
        repo.write(u"notes.txt"_s, "one\ntwo\nthree\n");
        repo.commitAll(u"First"_s);
        git.setProjectPath(repo.root());
        git.setClipboardWriter([this](const QString &text) {
            clipboard = text;
            return true;
        });
    }
    ~GitEngine() override
    {
        BackgroundJob::waitForAll();
        QCoreApplication::processEvents();
    }

    bool refreshed()
    {
        git.refreshGitState();
        return waitUntil([&] { return !git.isLoadingGitData(); });
    }

    TestRepository repo;
    VirtualClock clock;
    GitEngineController git{ clock };
    QString clipboard;
};

TEST_F(GitEngine, AFolderOutsideARepositoryShowsWhy)
{
    const QString plain = TestEnvironment::scratchHome() + u"/plain"_s;
    QDir().mkpath(plain);
    git.setProjectPath(plain);
    ASSERT_TRUE(refreshed());
    const GitViewState &state = git.state();
    EXPECT_FALSE(state.repositoryRoot);
    EXPECT_EQ(state.unavailableReason, u"Current folder is not a Git repository."_s);
    EXPECT_EQ(state.pushAvailability.reason, u"Current folder is not a Git repository."_s);
    EXPECT_EQ(state.targetFolderPath, plain);
    EXPECT_EQ(state.diffContentRefreshGeneration, 1u);
}

TEST_F(GitEngine, EverySnapshotDiscardsLoadedDiffs)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(git.state().diffFiles, (QList<GitDiffFile>{ { u"notes.txt"_s, 1, 0 } }));
    git.loadGitFileDiff(u"notes.txt"_s);
    git.loadGitFileDiff(u"notes.txt"_s);
    EXPECT_EQ(git.state().patchLoadingPaths, QSet<QString>{ u"notes.txt"_s });
    ASSERT_TRUE(waitUntil([&] { return git.state().diffLinesByFile.contains(u"notes.txt"_s); }));
    EXPECT_TRUE(git.state().patchLoadingPaths.isEmpty());

    const quint64 generation = git.state().diffContentRefreshGeneration;
    ASSERT_TRUE(refreshed());
    EXPECT_TRUE(git.state().diffLinesByFile.isEmpty());
    EXPECT_EQ(git.state().diffContentRefreshGeneration, generation + 1);
}

TEST_F(GitEngine, AFailedBlockActionSaysSoAndCanBeTriedAgain)
{
    repo.write(u"notes.txt"_s, "one\nTWO\nthree\n");
    ASSERT_TRUE(refreshed());
    git.loadGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return git.state().diffLinesByFile.contains(u"notes.txt"_s); }));
    GitDiffLine added;
    for (const GitDiffLine &line : git.state().diffLinesByFile.value(u"notes.txt"_s)) {
        if (line.text == "TWO"_L1)
            added = line;
    }
    ASSERT_TRUE(added.actionPatchID);

    // The file changed under the loaded diff: its block no longer applies.
    repo.write(u"notes.txt"_s, "something else entirely\n");
    QSignalSpy inFlight(&git, &GitViewController::actionsInFlightChanged);
    QSignalSpy loads(&git, &GitViewController::loadingChanged);
    git.revertGitLine(u"notes.txt"_s, added);
    EXPECT_TRUE(git.isGitLineActionInFlight(u"notes.txt"_s, added));
    git.revertGitLine(u"notes.txt"_s, added);
    EXPECT_EQ(git.statusText(), u"Reverting change..."_s);
    ASSERT_TRUE(waitUntil([&] { return !git.isGitLineActionInFlight(u"notes.txt"_s, added); }));
    EXPECT_EQ(inFlight.count(), 2);
    EXPECT_NE(git.statusText(), u"Reverting change..."_s);
    EXPECT_FALSE(git.statusText().isEmpty());
    EXPECT_EQ(loads.count(), 0); // no refresh after a failure
    EXPECT_EQ(*repo.read(u"notes.txt"_s), "something else entirely\n");
}

TEST_F(GitEngine, CopyingADiffMarksItForAWhile)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    git.copyGitFileDiff(u" notes.txt "_s);
    EXPECT_EQ(git.state().diffCopyLoadingKeys, QSet<QString>{ u"notes.txt"_s });
    ASSERT_TRUE(waitUntil([&] { return git.state().diffCopyLoadingKeys.isEmpty(); }));
    EXPECT_TRUE(clipboard.contains(u"+four"_s));
    EXPECT_EQ(git.statusText(), u"Copied diff for notes.txt"_s);
    EXPECT_EQ(git.state().diffCopiedKeys, QSet<QString>{ u"notes.txt"_s });
    clock.advance(std::chrono::milliseconds(1199));
    EXPECT_FALSE(git.state().diffCopiedKeys.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(git.state().diffCopiedKeys.isEmpty());

    clipboard.clear();
    repo.git({ u"checkout"_s, u"--"_s, u"notes.txt"_s });
    git.copyGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return git.state().diffCopyLoadingKeys.isEmpty(); }));
    EXPECT_EQ(git.statusText(), u"No diff to copy"_s);
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_TRUE(git.state().diffCopiedKeys.isEmpty());
}

TEST_F(GitEngine, SheetOperationsRefuseWithoutStartingAndReportTheirEnd)
{
    const auto refused = git.commitGitChanges(u"msg"_s, true);
    ASSERT_TRUE(refused.isFinished());
    EXPECT_EQ(refused.result(), u"No Git repository selected."_s);
    EXPECT_TRUE(git.statusText().isEmpty());

    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    auto committed = git.commitGitChanges(u"  Add four \n"_s, true);
    EXPECT_EQ(git.statusText(), u"Committing changes..."_s);
    ASSERT_TRUE(waitUntil([&] { return committed.isFinished(); }));
    EXPECT_EQ(committed.result(), std::nullopt);
    EXPECT_EQ(git.statusText(), u"Commit created"_s);
    EXPECT_EQ(repo.gitText({ u"log"_s, u"-1"_s, u"--format=%s"_s }), u"Add four"_s);

    QSignalSpy reload(&git, &GitEngineController::sessionsReloadRequested);
    const QString first = repo.gitText({ u"rev-parse"_s, u"HEAD~1"_s });
    auto checkout = git.checkoutGitCommit(first);
    ASSERT_TRUE(waitUntil([&] { return checkout.isFinished(); }));
    EXPECT_EQ(git.statusText(), u"Checked out "_s + first.left(8));
    EXPECT_EQ(reload.count(), 1);
}

// While a run works the repository is read on the run's clocks (a loop, and a quiet spell after
// edits), with fewer commits, and the loaded rows of files still changed stay; the run's end reads
// it again at once, as an idle window does.
TEST_F(GitEngine, WhileARunWorksTheRepositoryIsReadOnTheRunsClocks)
{
    using std::chrono::milliseconds;
    repo.write(u"other.txt"_s, "other\n");
    repo.commitAll(u"Other"_s);
    for (int i = 0; i < 34; ++i)
        repo.git({ u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"Step %1"_s.arg(i) });
    const int commits = repo.gitText({ u"rev-list"_s, u"--count"_s, u"HEAD"_s }).toInt();
    ASSERT_GT(commits, GitEngineController::activeRunCommitLimit);
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    repo.write(u"other.txt"_s, "other, changed\n");
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(git.state().commits.size(), commits);
    git.loadGitFileDiff(u"notes.txt"_s);
    git.loadGitFileDiff(u"other.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return git.state().diffLinesByFile.size() == 2; }));
    const quint64 generation = git.state().diffContentRefreshGeneration;

    // Edits before the run are not followed; during it, one read comes after the last of a burst.
    git.noteRunFileEdits();
    clock.advance(milliseconds(1000));
    EXPECT_FALSE(git.isLoadingGitData());
    git.setRunActive(true);
    EXPECT_FALSE(git.isLoadingGitData());
    repo.git({ u"checkout"_s, u"--"_s, u"other.txt"_s });
    for (int edit = 0; edit < 5; ++edit) {
        git.noteRunFileEdits();
        clock.advance(milliseconds(100));
    }
    clock.advance(milliseconds(549));
    EXPECT_FALSE(git.isLoadingGitData());
    clock.advance(milliseconds(1));
    EXPECT_TRUE(git.isLoadingGitData());
    ASSERT_TRUE(waitUntil([&] { return !git.isLoadingGitData(); }));
    EXPECT_EQ(git.state().commits.size(), GitEngineController::activeRunCommitLimit);
    EXPECT_EQ(git.state().diffLinesByFile.keys(), QStringList{ u"notes.txt"_s });
    EXPECT_EQ(git.state().diffContentRefreshGeneration, generation);

    // The loop's first read comes a whole period after the run started.
    clock.advance(milliseconds(12000 - 1050 - 1));
    EXPECT_FALSE(git.isLoadingGitData());
    clock.advance(milliseconds(1));
    EXPECT_TRUE(git.isLoadingGitData());
    ASSERT_TRUE(waitUntil([&] { return !git.isLoadingGitData(); }));

    git.setRunActive(false);
    EXPECT_TRUE(git.isLoadingGitData());
    ASSERT_TRUE(waitUntil([&] { return !git.isLoadingGitData(); }));
    EXPECT_EQ(git.state().commits.size(), commits);
    EXPECT_TRUE(git.state().diffLinesByFile.isEmpty());
    EXPECT_EQ(git.state().diffContentRefreshGeneration, generation + 1);
    clock.advance(milliseconds(60000));
    EXPECT_FALSE(git.isLoadingGitData());
}

// Signed out, the window's git forgets the repository and its runs' clocks without reading it
// again; a window that follows no folder asks git nothing (the test's own folder is inside a
// repository, which git would find).
TEST_F(GitEngine, ResetAndNoFolderShowNoRepository)
{
    repo.write(u"notes.txt"_s, "one\ntwo\nthree\nfour\n");
    ASSERT_TRUE(refreshed());
    git.loadGitFileDiff(u"notes.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return !git.state().diffLinesByFile.isEmpty(); }));
    const quint64 generation = git.state().diffContentRefreshGeneration;
    git.setRunActive(true);
    git.noteRunFileEdits();
    git.reset();
    const GitViewState initial;
    EXPECT_EQ(git.state().repositoryRoot, std::nullopt);
    EXPECT_EQ(git.state().unavailableReason, initial.unavailableReason);
    EXPECT_EQ(git.state().pushAvailability, initial.pushAvailability);
    EXPECT_TRUE(git.state().diffFiles.isEmpty() && git.state().commits.isEmpty());
    EXPECT_TRUE(git.state().diffLinesByFile.isEmpty());
    EXPECT_EQ(git.state().diffContentRefreshGeneration, generation);
    EXPECT_FALSE(git.isRunActive());
    git.setRunActive(false);
    clock.advance(std::chrono::milliseconds(60000));
    EXPECT_FALSE(git.isLoadingGitData());

    git.setProjectPath(QString());
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(git.state().repositoryRoot, std::nullopt);
    EXPECT_EQ(git.state().unavailableReason, initial.unavailableReason);
    EXPECT_EQ(git.state().targetFolderPath, std::nullopt);
}

} // namespace
