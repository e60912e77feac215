#include "viewmodel/git/github_sheet_rules.h"

#include "model/path_text.h"

using namespace Qt::StringLiterals;

namespace GitHubSheetRules {

QString title(GitHubNextStep step)
{
    switch (step) {
    case GitHubNextStep::Commit:
        return u"Commit"_s;
    case GitHubNextStep::CommitAndPush:
        return u"Commit and push"_s;
    case GitHubNextStep::CommitAndCreatePR:
        return u"Commit and create PR"_s;
    }
    return {};
}

QString symbol(GitHubNextStep step)
{
    switch (step) {
    case GitHubNextStep::Commit:
        return u"smallcircle.filled.circle"_s;
    case GitHubNextStep::CommitAndPush:
        return u"arrow.up"_s;
    case GitHubNextStep::CommitAndCreatePR:
        return u"arrow.triangle.branch"_s;
    }
    return {};
}

bool isStepAvailable(GitHubNextStep step, const GitActions::RepositoryState &state)
{
    if (!state.root)
        return false;
    switch (step) {
    case GitHubNextStep::Commit:
        return true;
    case GitHubNextStep::CommitAndPush:
        return GitActions::canPushGitBranch(state);
    case GitHubNextStep::CommitAndCreatePR:
        return GitActions::canPushGitBranch(state) && state.isGitHubCLIInstalled;
    }
    return false;
}

std::optional<QString> unavailableReason(GitHubNextStep step, const GitActions::RepositoryState &state)
{
    switch (step) {
    case GitHubNextStep::Commit:
        return state.root ? std::nullopt : std::optional(state.unavailableReason);
    case GitHubNextStep::CommitAndPush:
        return GitActions::canPushGitBranch(state) ? std::nullopt : state.pushAvailability.reason;
    case GitHubNextStep::CommitAndCreatePR:
        if (GitActions::canPushGitBranch(state) && state.isGitHubCLIInstalled)
            return std::nullopt;
        return GitActions::pullRequestUnavailableReason(state);
    }
    return std::nullopt;
}

std::optional<QString> caption(GitHubNextStep selected, const GitActions::RepositoryState &state)
{
    if (auto reason = unavailableReason(selected, state))
        return reason;
    if (!GitActions::canPushGitBranch(state))
        return state.pushAvailability.reason;
    return std::nullopt;
}

GitHubNextStep initialStep(const GitActions::RepositoryState &state)
{
    return GitActions::canPushGitBranch(state) ? GitHubNextStep::CommitAndPush : GitHubNextStep::Commit;
}

bool canContinue(
    const QString &commitMessage, GitHubNextStep selected, const GitActions::RepositoryState &state, bool isBusy)
{
    return state.root && !commitMessage.trimmed().isEmpty() && isStepAvailable(selected, state) && !isBusy;
}

std::optional<QString> continueRefusal(
    const QString &commitMessage, GitHubNextStep selected, const GitActions::RepositoryState &state)
{
    if (commitMessage.trimmed().isEmpty())
        return u"Commit message is required."_s;
    if (!isStepAvailable(selected, state))
        return unavailableReason(selected, state).value_or(u"This action is currently unavailable."_s);
    return std::nullopt;
}

QString pushFailedMessage(const QString &pushMessage)
{
    return u"Commit created, but push failed.\n"_s + pushMessage;
}

QString pullRequestFailedMessage(const QString &pullRequestMessage)
{
    return u"Commit and push succeeded, but creating the PR failed.\n"_s + pullRequestMessage;
}

GitChangeSummary combinedChangeSummary(
    qsizetype diffFileCount, const GitChangeSummary &staged, const GitChangeSummary &unstaged)
{
    return { diffFileCount, staged.additions + unstaged.additions, staged.deletions + unstaged.deletions };
}

QString mergeText(const GitRepositoryService::MergeState &merge)
{
    if (!merge.unmergedPaths.isEmpty())
        return u"%1 Unresolved: %2. Resolve them and stage them before committing."_s.arg(
            merge.inProgress ? u"A merge is in progress."_s : u"Conflicts are not resolved."_s,
            merge.unmergedPaths.join(u", "_s));
    if (merge.inProgress)
        return u"A merge is in progress: the commit concludes it."_s;
    return {};
}

QString fileCountText(qint64 files)
{
    return QString::number(files) + (files == 1 ? u" file"_s : u" files"_s);
}

QString repositoryDisplayName(const std::optional<QString> &root)
{
    return root ? PathText::lastPathComponent(*root) : QString();
}

QString branchDisplayName(const QString &branchName)
{
    const QString trimmed = branchName.trimmed();
    return trimmed.isEmpty() ? u"unknown"_s : trimmed;
}

QList<GitBranch> filteredBranches(
    const QList<GitBranch> &localBranches, const QString &branchName, const QString &searchText)
{
    QList<GitBranch> base = localBranches;
    if (base.isEmpty()) {
        const QString current = branchName.trimmed();
        if (!current.isEmpty() && current != "detached"_L1)
            base.append({ current, true });
    }
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return base;
    QList<GitBranch> matching;
    for (const GitBranch &branch : std::as_const(base)) {
        if (branch.name.toLower().contains(query))
            matching.append(branch);
    }
    return matching;
}

bool isCurrentBranch(const GitBranch &branch, const QString &branchName)
{
    return branch.isCurrent || branch.name == branchName;
}

QString emptyBranchListText(const QString &searchText)
{
    return searchText.trimmed().isEmpty() ? u"No branches yet \u2014 the first commit creates one."_s
                                          : u"No branches match your search."_s;
}

} // namespace GitHubSheetRules
