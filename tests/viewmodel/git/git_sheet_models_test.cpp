#include "fake_git_panel.h"
#include "item_model_tester.h"
#include "viewmodel/git/github_sheet_model.h"
#include "viewmodel/git/version_history_sheet_model.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

GitRepositoryView pushableRepository(bool gh = false)
{
    GitRepositoryView state;
    state.repositoryRoot = u"/work/app"_s;
    state.unavailableReason.clear();
    state.branchName = u"main"_s;
    state.localBranches = { { u"feature/login"_s, false }, { u"main"_s, true } };
    state.pushAvailability = { true, true, u"origin"_s, std::nullopt };
    state.isGitHubCLIInstalled = gh;
    state.unstagedSummary = { 2, 5, 1 };
    state.stagedSummary = { 1, 3, 0 };
    state.diffFiles = { { u"a"_s, 5, 1 }, { u"b"_s, 3, 0 } };
    return state;
}

class GitHubSheet : public testing::Test
{
protected:
    void open(GitRepositoryView state)
    {
        git.set(std::move(state));
        sheet.setController(git.face());
        sheet.appear();
        git.takeCalls();
    }
    // The sheet's continuations run on the event loop.
    bool settled(int pending)
    {
        return waitUntil([&] { return git.pendingCount() == pending; });
    }
    bool idle()
    {
        return waitUntil([&] { return !sheet.isBusy(); });
    }

    FakeGitPanel git;
    GitHubSheetModel sheet;
    ItemModelTester branches{ sheet.branches() };
    ItemModelTester steps{ sheet.steps() };
    QSignalSpy dismissed{ &sheet, &GitHubSheetModel::dismissRequested };
};

TEST_F(GitHubSheet, OpeningPresetsFromWhatIsKnown)
{
    git.set(pushableRepository());
    sheet.setController(git.face());
    sheet.appear();
    EXPECT_EQ(git.takeCalls(), QStringList{ u"refresh"_s });
    EXPECT_TRUE(sheet.includeUnstaged());
    EXPECT_EQ(sheet.selectedNextStep(), GitHubNextStep::CommitAndPush);
    EXPECT_EQ(sheet.summaryFilesText(), u"2 files"_s);
    EXPECT_EQ(sheet.summaryAdditionsText(), u"+8"_s);
    sheet.setIncludeUnstaged(false);
    EXPECT_EQ(sheet.summaryFilesText(), u"1 file"_s);
    EXPECT_EQ(sheet.summaryDeletionsText(), u"-0"_s);

    GitRepositoryView detached = pushableRepository();
    detached.unstagedSummary = {};
    detached.pushAvailability = { false, false, std::nullopt, u"Cannot push from detached HEAD."_s };
    GitHubSheetModel other;
    other.setController(git.face());
    git.set(detached);
    other.appear();
    EXPECT_FALSE(other.includeUnstaged());
    EXPECT_EQ(other.selectedNextStep(), GitHubNextStep::Commit);
    EXPECT_EQ(other.caption(), u"Cannot push from detached HEAD."_s);
}

TEST_F(GitHubSheet, AStepThatBecomesUnavailableFallsBackToCommit)
{
    open(pushableRepository(true));
    sheet.selectStep(u"commitAndCreatePR"_s);
    ASSERT_EQ(sheet.selectedNextStep(), GitHubNextStep::CommitAndCreatePR);
    git.change([](GitRepositoryView &s) { s.isGitHubCLIInstalled = false; });
    EXPECT_EQ(sheet.selectedNextStep(), GitHubNextStep::Commit);

    sheet.selectStep(u"commitAndCreatePR"_s); // unavailable now
    EXPECT_EQ(sheet.selectedNextStep(), GitHubNextStep::Commit);
    sheet.selectStep(u"commitAndPush"_s);
    git.change([](GitRepositoryView &s) { s.pushAvailability.isAvailable = false; });
    EXPECT_EQ(sheet.selectedNextStep(), GitHubNextStep::Commit);
}

struct SequenceCase {
    const char *name;
    const char *step;
    std::vector<std::optional<QString>> results; // of commit, push, pull request in turn
    QStringList calls;
    QString error; // empty: the sheet closes
};
class CommitSequence : public GitHubSheet, public testing::WithParamInterface<SequenceCase>
{
};

TEST_P(CommitSequence, RunsEachStepOnlyAfterTheOneBefore)
{
    const SequenceCase &c = GetParam();
    open(pushableRepository(true));
    sheet.selectStep(QString::fromLatin1(c.step));
    sheet.setCommitMessage(u"  Fix the parser \n"_s);
    ASSERT_TRUE(sheet.canContinue());
    sheet.continueWithSelectedStep();
    EXPECT_TRUE(sheet.isCommitting());
    EXPECT_FALSE(sheet.canContinue());
    for (const auto &result : c.results) {
        ASSERT_TRUE(settled(1));
        git.resolve(result);
    }
    ASSERT_TRUE(idle());
    EXPECT_EQ(git.takeCalls(), c.calls);
    EXPECT_EQ(sheet.errorText(), c.error);
    EXPECT_EQ(dismissed.count(), c.error.isEmpty() ? 1 : 0);
}

const QString commitCall = u"commit:Fix the parser:all"_s;

INSTANTIATE_TEST_SUITE_P(Steps, CommitSequence,
    testing::Values(SequenceCase{ "CommitOnly", "commit", { std::nullopt }, { commitCall }, {} },
        SequenceCase{
            "CommitFails", "commitAndCreatePR", { u"nothing to commit"_s }, { commitCall }, u"nothing to commit"_s },
        SequenceCase{ "PushFails", "commitAndPush", { std::nullopt, u"rejected"_s }, { commitCall, u"push"_s },
            u"Commit created, but push failed.\nrejected"_s },
        SequenceCase{ "PushFailsBeforeThePullRequest", "commitAndCreatePR", { std::nullopt, u"rejected"_s },
            { commitCall, u"push"_s }, u"Commit created, but push failed.\nrejected"_s },
        SequenceCase{ "PullRequestFails", "commitAndCreatePR", { std::nullopt, std::nullopt, u"no browser"_s },
            { commitCall, u"push"_s, u"pr"_s },
            u"Commit and push succeeded, but creating the PR failed.\nno browser"_s },
        SequenceCase{ "AllSucceed", "commitAndCreatePR", { std::nullopt, std::nullopt, std::nullopt },
            { commitCall, u"push"_s, u"pr"_s }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GitHubSheet, ContinueRefusesABlankMessage)
{
    open(pushableRepository());
    sheet.setCommitMessage(u" \n "_s);
    EXPECT_FALSE(sheet.canContinue());
    sheet.continueWithSelectedStep();
    EXPECT_EQ(sheet.errorText(), u"Commit message is required."_s);
    EXPECT_TRUE(git.takeCalls().isEmpty());
}

TEST_F(GitHubSheet, BranchFlowsRefuseToOverlap)
{
    open(pushableRepository());
    sheet.toggleBranchList();
    EXPECT_EQ(git.takeCalls(), QStringList{ u"refresh"_s });
    sheet.setBranchSearchText(u" LOG "_s);
    ASSERT_EQ(sheet.branches()->rowCount(), 1);

    sheet.switchBranch(u" main "_s); // the current branch: collapses, no git
    EXPECT_FALSE(sheet.showsBranchList());
    EXPECT_TRUE(git.takeCalls().isEmpty());

    sheet.toggleBranchList();
    sheet.switchBranch(u" feature/login "_s);
    EXPECT_TRUE(sheet.isSwitchingBranch());
    sheet.setNewBranchName(u"topic"_s);
    sheet.createBranch();
    sheet.initializeRepository();
    sheet.setCommitMessage(u"msg"_s);
    EXPECT_FALSE(sheet.canContinue());
    EXPECT_FALSE(sheet.canCreateBranch());
    EXPECT_EQ(git.takeCalls(), (QStringList{ u"refresh"_s, u"switch:feature/login"_s }));

    git.resolve(u"error: pathspec"_s);
    ASSERT_TRUE(idle());
    EXPECT_EQ(sheet.errorText(), u"error: pathspec"_s);
    EXPECT_TRUE(sheet.showsBranchList());
    EXPECT_EQ(sheet.branchSearchText(), u" LOG "_s);

    sheet.switchBranch(u"feature/login"_s);
    EXPECT_TRUE(sheet.errorText().isEmpty());
    git.resolve();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(sheet.showsBranchList());
    EXPECT_TRUE(sheet.branchSearchText().isEmpty());
}

TEST_F(GitHubSheet, CreatingABranchSendsTheTrimmedName)
{
    open(pushableRepository());
    sheet.toggleBranchList();
    sheet.showNewBranchField();
    sheet.setNewBranchName(u"   "_s);
    EXPECT_FALSE(sheet.canCreateBranch());
    sheet.createBranch();
    sheet.setNewBranchName(u"  topic/x "_s);
    sheet.createBranch();
    EXPECT_EQ(git.takeCalls(), (QStringList{ u"refresh"_s, u"create:topic/x"_s }));
    git.resolve(u"fatal: exists"_s);
    ASSERT_TRUE(idle());
    EXPECT_EQ(sheet.newBranchName(), u"  topic/x "_s);
    sheet.createBranch();
    git.resolve();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(sheet.newBranchName().isEmpty());
    EXPECT_FALSE(sheet.showsNewBranchField());
    EXPECT_FALSE(sheet.showsBranchList());
}

TEST_F(GitHubSheet, InitialisingSelectsCommit)
{
    GitRepositoryView none;
    none.targetFolderPath = u"/work/new"_s;
    open(none);
    EXPECT_TRUE(sheet.canInitialize());
    sheet.initializeRepository();
    EXPECT_FALSE(sheet.canInitialize());
    git.resolve();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sheet.selectedNextStep(), GitHubNextStep::Commit);
    EXPECT_EQ(git.takeCalls(), QStringList{ u"init"_s });

    GitRepositoryView nowhere;
    GitHubSheetModel other;
    git.set(nowhere);
    other.setController(git.face());
    EXPECT_FALSE(other.canInitialize());
}

QList<GitCommit> commits(std::initializer_list<const char *> hashes)
{
    QList<GitCommit> list;
    for (const char *hash : hashes) {
        const QString text = QString::fromLatin1(hash);
        list.append({ text, text.left(7), u"2024-05-01"_s, u"Ada"_s, u"Subject "_s + text });
    }
    return list;
}

TEST(VersionHistorySheet, SelectionFollowsTheCommitsAndCheckoutCloses)
{
    FakeGitPanel git;
    GitRepositoryView state;
    state.repositoryRoot = u"/work/app"_s;
    state.commits = commits({ "a1", "b2", "c3" });
    git.set(state);
    VersionHistorySheetModel history;
    ItemModelTester tester(history.commits());
    history.setController(git.face());
    QSignalSpy dismissed(&history, &VersionHistorySheetModel::dismissRequested);

    history.appear();
    EXPECT_EQ(history.selectedCommitHash(), u"a1"_s);
    history.selectCommit(u"b2"_s);
    git.change([](GitRepositoryView &s) { s.isLoadingGitData = true; });
    git.change([&](GitRepositoryView &s) {
        s.isLoadingGitData = false;
        s.commits = commits({ "z0", "a1", "b2", "c3" });
    });
    EXPECT_EQ(history.selectedCommitHash(), u"b2"_s);
    git.change([&](GitRepositoryView &s) { s.commits = commits({ "y9", "c3" }); });
    EXPECT_EQ(history.selectedCommitHash(), u"y9"_s);
    EXPECT_EQ(history.commits()->rowCount(), 2);

    history.goToSelectedVersion();
    EXPECT_TRUE(history.isCheckingOut());
    EXPECT_FALSE(history.canGoToSelectedVersion());
    git.resolve(u"error: your local changes would be overwritten"_s);
    ASSERT_TRUE(waitUntil([&] { return !history.isCheckingOut(); }));
    EXPECT_EQ(history.checkoutError(), u"error: your local changes would be overwritten"_s);
    EXPECT_EQ(dismissed.count(), 0);

    history.goToSelectedVersion();
    EXPECT_TRUE(history.checkoutError().isEmpty());
    git.resolve();
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1; }));
    EXPECT_EQ(git.takeCalls(), (QStringList{ u"refresh"_s, u"checkout:y9"_s, u"checkout:y9"_s }));

    git.change([](GitRepositoryView &s) { s.commits.clear(); });
    EXPECT_EQ(history.selectedCommitHash(), std::nullopt);
    EXPECT_FALSE(history.canGoToSelectedVersion());
}

} // namespace
