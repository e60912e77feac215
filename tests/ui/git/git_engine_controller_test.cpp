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

} // namespace
