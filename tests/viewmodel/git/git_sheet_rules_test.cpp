#include "viewmodel/git/github_sheet_rules.h"
#include "viewmodel/git/version_history_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Step = GitHubNextStep;
namespace Rules = GitHubSheetRules;

namespace {

QStringList names(const QList<GitBranch> &branches)
{
    QStringList list;
    for (const GitBranch &branch : branches)
        list.append(branch.name);
    return list;
}

TEST(BranchFilter, TrimmedCaseInsensitiveSubstring)
{
    const QList<GitBranch> local{ { u"feature/login"_s, false }, { u"main"_s, true }, { u"my-Feat-2"_s, false },
        { u"release/1.0"_s, false } };
    EXPECT_EQ(names(Rules::filteredBranches(local, u"main"_s, u"  FEAT \n"_s)),
        (QStringList{ u"feature/login"_s, u"my-Feat-2"_s }));
    EXPECT_EQ(names(Rules::filteredBranches(local, u"main"_s, u"   "_s)).size(), 4);
    EXPECT_TRUE(Rules::filteredBranches(local, u"main"_s, u"zzz"_s).isEmpty());
}

TEST(BranchFilter, WithoutLocalBranchesTheCurrentOneUnlessDetached)
{
    const QList<GitBranch> current = Rules::filteredBranches({}, u" main "_s, {});
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.first(), (GitBranch{ u"main"_s, true }));
    EXPECT_TRUE(Rules::filteredBranches({}, u"detached"_s, {}).isEmpty());
    EXPECT_TRUE(Rules::filteredBranches({}, u"  "_s, {}).isEmpty());
    EXPECT_EQ(Rules::emptyBranchListText(u" "_s), u"No branches yet \u2014 the first commit creates one."_s);
    EXPECT_EQ(Rules::emptyBranchListText(u"x"_s), u"No branches match your search."_s);
}

TEST(BranchFilter, CurrentByFlagOrExactName)
{
    EXPECT_TRUE(Rules::isCurrentBranch({ u"main"_s, true }, u"detached"_s));
    EXPECT_TRUE(Rules::isCurrentBranch({ u"detached"_s, false }, u"detached"_s));
    EXPECT_FALSE(Rules::isCurrentBranch({ u"main"_s, false }, u"detached"_s));
    EXPECT_EQ(Rules::branchDisplayName(u" \n"_s), u"unknown"_s);
    EXPECT_EQ(Rules::branchDisplayName(u" detached "_s), u"detached"_s);
}

GitActions::RepositoryState repository(bool push, bool gh, std::optional<QString> pushReason = std::nullopt)
{
    GitActions::RepositoryState state;
    state.root = u"/work/app"_s;
    state.pushAvailability.isAvailable = push;
    state.pushAvailability.reason = pushReason;
    state.isGitHubCLIInstalled = gh;
    return state;
}

GitActions::RepositoryState noRepository()
{
    GitActions::RepositoryState state;
    state.unavailableReason = u"Current folder is not a Git repository."_s;
    state.pushAvailability.reason = state.unavailableReason;
    return state;
}

struct StepCase {
    const char *name;
    GitActions::RepositoryState state;
    Step selected;
    std::array<bool, 3> available;
    std::optional<QString> reason;
    std::optional<QString> caption;
    Step initial;
};
class NextSteps : public testing::TestWithParam<StepCase>
{
};

TEST_P(NextSteps, AvailabilityReasonAndCaption)
{
    const StepCase &c = GetParam();
    EXPECT_EQ(Rules::isStepAvailable(Step::Commit, c.state), c.available[0]);
    EXPECT_EQ(Rules::isStepAvailable(Step::CommitAndPush, c.state), c.available[1]);
    EXPECT_EQ(Rules::isStepAvailable(Step::CommitAndCreatePR, c.state), c.available[2]);
    EXPECT_EQ(Rules::unavailableReason(c.selected, c.state), c.reason);
    EXPECT_EQ(Rules::caption(c.selected, c.state), c.caption);
    EXPECT_EQ(Rules::initialStep(c.state), c.initial);
}

const QString detachedReason = u"Cannot push from detached HEAD."_s;
const QString noGh = u"GitHub CLI (`gh`) is not installed."_s;

INSTANTIATE_TEST_SUITE_P(States, NextSteps,
    testing::Values(StepCase{ "Everything", repository(true, true), Step::CommitAndCreatePR, { true, true, true },
                        std::nullopt, std::nullopt, Step::CommitAndPush },
        StepCase{ "NoGhPrSelected", repository(true, false), Step::CommitAndCreatePR, { true, true, false }, noGh, noGh,
            Step::CommitAndPush },
        StepCase{ "NoGhOtherStepSelected", repository(true, false), Step::CommitAndPush, { true, true, false },
            std::nullopt, std::nullopt, Step::CommitAndPush },
        StepCase{ "DetachedCommitSelectedStillExplains", repository(false, true, detachedReason), Step::Commit,
            { true, false, false }, std::nullopt, detachedReason, Step::Commit },
        StepCase{ "DetachedPushSelected", repository(false, true, detachedReason), Step::CommitAndPush,
            { true, false, false }, detachedReason, detachedReason, Step::Commit },
        StepCase{ "PushRefusedWithoutReason", repository(false, true), Step::CommitAndCreatePR, { true, false, false },
            u"Push is not available for the current branch."_s, u"Push is not available for the current branch."_s,
            Step::Commit },
        StepCase{ "NoRepository", noRepository(), Step::Commit, { false, false, false },
            u"Current folder is not a Git repository."_s, u"Current folder is not a Git repository."_s, Step::Commit }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Continue, NeedsATrimmedMessageAnAvailableStepAndNoWork)
{
    const auto state = repository(true, false);
    EXPECT_TRUE(Rules::canContinue(u" fix "_s, Step::CommitAndPush, state, false));
    EXPECT_FALSE(Rules::canContinue(u" \n\t"_s, Step::Commit, state, false));
    EXPECT_FALSE(Rules::canContinue(u"fix"_s, Step::CommitAndCreatePR, state, false));
    EXPECT_FALSE(Rules::canContinue(u"fix"_s, Step::Commit, state, true));
    EXPECT_FALSE(Rules::canContinue(u"fix"_s, Step::Commit, noRepository(), false));

    EXPECT_EQ(Rules::continueRefusal(u"  "_s, Step::Commit, state), u"Commit message is required."_s);
    EXPECT_EQ(Rules::continueRefusal(u"fix"_s, Step::CommitAndCreatePR, state), noGh);
    EXPECT_EQ(Rules::continueRefusal(u"fix"_s, Step::Commit, state), std::nullopt);
    EXPECT_EQ(Rules::continueRefusal(u"fix"_s, Step::CommitAndPush, repository(false, false)),
        u"This action is currently unavailable."_s);
}

TEST(SequenceMessages, SayHowFarItGot)
{
    EXPECT_EQ(Rules::pushFailedMessage(u"rejected"_s), u"Commit created, but push failed.\nrejected"_s);
    EXPECT_EQ(Rules::pullRequestFailedMessage(u"no remote"_s),
        u"Commit and push succeeded, but creating the PR failed.\nno remote"_s);
}

TEST(ChangeSummary, FilesOfTheListAndBothLineCounts)
{
    const GitChangeSummary combined = Rules::combinedChangeSummary(3, { 1, 4, 2 }, { 2, 10, 1 });
    EXPECT_EQ(combined, (GitChangeSummary{ 3, 14, 3 }));
    EXPECT_EQ(Rules::fileCountText(0), u"0 files"_s);
    EXPECT_EQ(Rules::fileCountText(1), u"1 file"_s);
    EXPECT_EQ(Rules::fileCountText(2), u"2 files"_s);
    EXPECT_EQ(Rules::repositoryDisplayName(u"/home/me/projects/app"_s), u"app"_s);
    EXPECT_EQ(Rules::repositoryDisplayName(std::nullopt), QString());
}

TEST(GitHubSheetRules, MergeText)
{
    using GitRepositoryService::MergeState;
    EXPECT_EQ(Rules::mergeText(MergeState()), QString());
    EXPECT_EQ(Rules::mergeText(MergeState{ true, {} }), u"A merge is in progress: the commit concludes it."_s);
    EXPECT_EQ(Rules::mergeText(MergeState{ true, { u"a.txt"_s, u"src/b c.txt"_s } }),
        u"A merge is in progress. Unresolved: a.txt, src/b c.txt. Resolve them and stage them before committing."_s);
    EXPECT_EQ(Rules::mergeText(MergeState{ false, { u"a.txt"_s } }),
        u"Conflicts are not resolved. Unresolved: a.txt. Resolve them and stage them before committing."_s);
}

QList<GitCommit> commits(std::initializer_list<const char *> hashes)
{
    QList<GitCommit> list;
    for (const char *hash : hashes)
        list.append({ QString::fromLatin1(hash), {}, {}, {}, {} });
    return list;
}

TEST(VersionHistorySelection, KeptWhileListedElseNewest)
{
    using VersionHistoryRules::selectionAfterChange;
    EXPECT_EQ(selectionAfterChange(u"b"_s, commits({ "a", "b" })), u"b"_s);
    EXPECT_EQ(selectionAfterChange(u"z"_s, commits({ "a", "b" })), u"a"_s);
    EXPECT_EQ(selectionAfterChange(std::nullopt, commits({ "c" })), u"c"_s);
    EXPECT_EQ(selectionAfterChange(u"a"_s, {}), std::nullopt);
    EXPECT_EQ(VersionHistoryRules::authorLine({ u"h"_s, u"h"_s, u"2024-05-01"_s, u"Ada"_s, u"s"_s }),
        u"Ada \u2022 2024-05-01"_s);
}

} // namespace
