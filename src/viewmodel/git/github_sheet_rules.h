#pragma once

#include "git/git_actions.h"
#include "model/git_records.h"
#include "model/raw_enum.h"

#include <QList>
#include <QString>

#include <optional>

// What the GitHub sheet offers after a commit, in the order of its rows.
enum class GitHubNextStep { Commit, CommitAndPush, CommitAndCreatePR };

template <> struct RawEnumTraits<GitHubNextStep> {
    static constexpr std::array<std::pair<GitHubNextStep, QStringView>, 3> values{ {
        { GitHubNextStep::Commit, u"commit" },
        { GitHubNextStep::CommitAndPush, u"commitAndPush" },
        { GitHubNextStep::CommitAndCreatePR, u"commitAndCreatePR" },
    } };
};

// The rules of the GitHub sheet: which steps it can take and why not, what it lists and the
// messages of a step sequence that got only part of the way.
namespace GitHubSheetRules {

QString title(GitHubNextStep step);
QString symbol(GitHubNextStep step);

bool isStepAvailable(GitHubNextStep step, const GitActions::RepositoryState &state);
// Why the step cannot be taken; none when it can (or when a push is refused without a reason).
std::optional<QString> unavailableReason(GitHubNextStep step, const GitActions::RepositoryState &state);
// The line under the steps: why the selected step cannot be taken, else why nothing can be pushed.
std::optional<QString> caption(GitHubNextStep selected, const GitActions::RepositoryState &state);
// The step preselected when the sheet opens.
GitHubNextStep initialStep(const GitActions::RepositoryState &state);

bool canContinue(
    const QString &commitMessage, GitHubNextStep selected, const GitActions::RepositoryState &state, bool isBusy);
// Why Continue refuses to start: a blank message or an unavailable step; none when it can start.
std::optional<QString> continueRefusal(
    const QString &commitMessage, GitHubNextStep selected, const GitActions::RepositoryState &state);
QString pushFailedMessage(const QString &pushMessage);
QString pullRequestFailedMessage(const QString &pullRequestMessage);

// The summary of every change: the listed files, with the staged and unstaged line counts added.
GitChangeSummary combinedChangeSummary(
    qsizetype diffFileCount, const GitChangeSummary &staged, const GitChangeSummary &unstaged);
// What the sheet says of a merge: "A merge is in progress. Unresolved: a.txt, b.txt. Resolve them
// and stage them before committing.", or "A merge is in progress: the commit concludes it."; empty
// without a merge or unmerged paths.
QString mergeText(const GitRepositoryService::MergeState &merge);
// "1 file", "0 files", "2 files".
QString fileCountText(qint64 files);

// The repository folder's name.
QString repositoryDisplayName(const std::optional<QString> &root);
// The trimmed branch name, or "unknown".
QString branchDisplayName(const QString &branchName);

// The picker's rows: the local branches (or, without any, the current branch unless detached)
// whose name holds the trimmed search text, ignoring case.
QList<GitBranch> filteredBranches(
    const QList<GitBranch> &localBranches, const QString &branchName, const QString &searchText);
bool isCurrentBranch(const GitBranch &branch, const QString &branchName);
// What the picker says when it lists nothing.
QString emptyBranchListText(const QString &searchText);

} // namespace GitHubSheetRules
