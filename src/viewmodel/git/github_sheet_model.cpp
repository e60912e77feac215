#include "viewmodel/git/github_sheet_model.h"

#include "model/when_ready.h"

#include <QFuture>

namespace {

// Runs `apply` with the operation's message on the GUI thread once it is done; dropped when the
// context is gone by then.
template <typename Apply> void whenDone(GitPanelViewModel::SheetResult result, QObject *context, Apply apply)
{
    thenWithin(context, std::move(result), std::move(apply));
}

// Commit, then push and open the pull request as the step asks, each only after the one before
// succeeded. Bound to the controller, not to the sheet, so closing the sheet does not stop it.
void runStepSequence(GitPanelViewModel *controller, const QString &message, bool stageAll, GitHubNextStep step,
    std::function<void(std::optional<QString>)> done)
{
    whenDone(controller->commitGitChanges(message, stageAll), controller,
        [controller, step, done](std::optional<QString> failure) {
            if (failure || step == GitHubNextStep::Commit)
                return done(failure);
            whenDone(controller->pushGitBranch(), controller, [controller, step, done](std::optional<QString> failure) {
                if (failure)
                    return done(GitHubSheetRules::pushFailedMessage(*failure));
                if (step == GitHubNextStep::CommitAndPush)
                    return done(std::nullopt);
                whenDone(controller->createPullRequest(), controller, [done](std::optional<QString> failure) {
                    done(failure ? std::optional(GitHubSheetRules::pullRequestFailedMessage(*failure)) : std::nullopt);
                });
            });
        });
}

} // namespace

GitHubSheetModel::GitHubSheetModel(QObject *parent)
    : GitViewClient(parent)
{ }

void GitHubSheetModel::attach(GitPanelViewModel *controller)
{
    if (controller) {
        connect(controller, &GitPanelViewModel::repositoryChanged, this, &GitHubSheetModel::repositoryChanged);
        connect(controller, &GitPanelViewModel::loadingChanged, this, &GitHubSheetModel::update);
        const auto state = repositoryState();
        m_seenPushAvailability = { GitActions::canPushGitBranch(state), state.isGitHubCLIInstalled };
    }
    update();
}

GitActions::RepositoryState GitHubSheetModel::repositoryState() const
{
    return controller() ? controller()->repositoryState() : GitActions::RepositoryState{};
}

void GitHubSheetModel::repositoryChanged()
{
    const auto state = repositoryState();
    const std::pair seen{ GitActions::canPushGitBranch(state), state.isGitHubCLIInstalled };
    if (seen != std::exchange(m_seenPushAvailability, seen)
        && !GitHubSheetRules::isStepAvailable(m_selectedNextStep, state))
        m_selectedNextStep = GitHubNextStep::Commit;
    update();
}

void GitHubSheetModel::update()
{
    const GitRepositoryView empty;
    const GitRepositoryView &state = controller() ? controller()->state() : empty;
    m_branches.setBranches(
        GitHubSheetRules::filteredBranches(state.localBranches, state.branchName, m_branchSearchText),
        state.branchName);
    m_steps.update(m_selectedNextStep, repositoryState());
    Q_EMIT changed();
}

void GitHubSheetModel::setIncludeUnstaged(bool include)
{
    if (m_includeUnstaged == include)
        return;
    m_includeUnstaged = include;
    Q_EMIT changed();
}

void GitHubSheetModel::setCommitMessage(const QString &message)
{
    if (m_commitMessage == message)
        return;
    m_commitMessage = message;
    Q_EMIT changed();
}

void GitHubSheetModel::setBranchSearchText(const QString &text)
{
    if (m_branchSearchText == text)
        return;
    m_branchSearchText = text;
    update();
}

void GitHubSheetModel::setNewBranchName(const QString &name)
{
    if (m_newBranchName == name)
        return;
    m_newBranchName = name;
    Q_EMIT changed();
}

bool GitHubSheetModel::isBusy() const
{
    return m_isCommitting || m_isSwitchingBranch || m_isCreatingBranch || m_isInitializingRepository;
}

bool GitHubSheetModel::hasRepository() const
{
    return controller() && controller()->hasRepository();
}

bool GitHubSheetModel::isLoadingGitData() const
{
    return controller() && controller()->isLoadingGitData();
}

QString GitHubSheetModel::repositoryDisplayName() const
{
    return GitHubSheetRules::repositoryDisplayName(repositoryState().root);
}

QString GitHubSheetModel::branchDisplayName() const
{
    return GitHubSheetRules::branchDisplayName(controller() ? controller()->state().branchName : QString());
}

QString GitHubSheetModel::targetFolderPath() const
{
    return controller() ? controller()->state().targetFolderPath.value_or(QString()) : QString();
}

QString GitHubSheetModel::unavailableReason() const
{
    return repositoryState().unavailableReason;
}

bool GitHubSheetModel::canInitialize() const
{
    return controller() && controller()->state().targetFolderPath && !isBusy();
}

bool GitHubSheetModel::showsBranchesLoading() const
{
    return controller() && controller()->isLoadingGitData() && controller()->state().localBranches.isEmpty();
}

QString GitHubSheetModel::emptyBranchListText() const
{
    return GitHubSheetRules::emptyBranchListText(m_branchSearchText);
}

bool GitHubSheetModel::canCreateBranch() const
{
    return !m_newBranchName.trimmed().isEmpty() && !isBusy();
}

namespace {

GitChangeSummary summaryInForce(const GitPanelViewModel *controller, bool includeUnstaged)
{
    if (!controller)
        return {};
    const GitRepositoryView &state = controller->state();
    return includeUnstaged
        ? GitHubSheetRules::combinedChangeSummary(state.diffFiles.size(), state.stagedSummary, state.unstagedSummary)
        : state.stagedSummary;
}

} // namespace

QString GitHubSheetModel::summaryFilesText() const
{
    return GitHubSheetRules::fileCountText(summaryInForce(controller(), m_includeUnstaged).files);
}

QString GitHubSheetModel::summaryAdditionsText() const
{
    return u'+' + QString::number(summaryInForce(controller(), m_includeUnstaged).additions);
}

QString GitHubSheetModel::summaryDeletionsText() const
{
    return u'-' + QString::number(summaryInForce(controller(), m_includeUnstaged).deletions);
}

QString GitHubSheetModel::caption() const
{
    return GitHubSheetRules::caption(m_selectedNextStep, repositoryState()).value_or(QString());
}

QString GitHubSheetModel::mergeText() const
{
    return controller() ? GitHubSheetRules::mergeText(controller()->state().merge) : QString();
}

bool GitHubSheetModel::canContinue() const
{
    return GitHubSheetRules::canContinue(m_commitMessage, m_selectedNextStep, repositoryState(), isBusy());
}

void GitHubSheetModel::appear()
{
    if (!controller())
        return;
    controller()->refreshGitState();
    m_includeUnstaged = controller()->state().unstagedSummary.files > 0;
    m_selectedNextStep = GitHubSheetRules::initialStep(repositoryState());
    update();
}

void GitHubSheetModel::reload()
{
    m_errorText.clear();
    if (controller())
        controller()->refreshGitState();
    Q_EMIT changed();
}

void GitHubSheetModel::initializeRepository()
{
    if (isBusy() || !controller())
        return;
    m_errorText.clear();
    m_isInitializingRepository = true;
    update();
    whenDone(controller()->initializeGitRepository(), this, [this](std::optional<QString> failure) {
        m_isInitializingRepository = false;
        if (failure)
            m_errorText = *failure;
        else
            m_selectedNextStep = GitHubNextStep::Commit;
        update();
    });
}

void GitHubSheetModel::toggleBranchList()
{
    m_showsBranchList = !m_showsBranchList;
    if (m_showsBranchList && controller())
        controller()->refreshGitState();
    if (!m_showsBranchList)
        m_showsNewBranchField = false;
    Q_EMIT changed();
}

void GitHubSheetModel::switchBranch(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isBusy() || !controller())
        return;
    if (trimmed == controller()->state().branchName) {
        m_showsBranchList = false;
        Q_EMIT changed();
        return;
    }
    m_errorText.clear();
    m_isSwitchingBranch = true;
    update();
    whenDone(controller()->switchGitBranch(trimmed), this, [this](std::optional<QString> failure) {
        m_isSwitchingBranch = false;
        if (failure) {
            m_errorText = *failure;
        } else {
            m_showsBranchList = false;
            m_branchSearchText.clear();
        }
        update();
    });
}

void GitHubSheetModel::showNewBranchField()
{
    if (isBusy())
        return;
    m_showsNewBranchField = true;
    Q_EMIT changed();
}

void GitHubSheetModel::createBranch()
{
    const QString name = m_newBranchName.trimmed();
    if (name.isEmpty() || isBusy() || !controller())
        return;
    m_errorText.clear();
    m_isCreatingBranch = true;
    update();
    whenDone(controller()->createGitBranch(name), this, [this](std::optional<QString> failure) {
        m_isCreatingBranch = false;
        if (failure) {
            m_errorText = *failure;
        } else {
            m_newBranchName.clear();
            m_branchSearchText.clear();
            m_showsNewBranchField = false;
            m_showsBranchList = false;
        }
        update();
    });
}

void GitHubSheetModel::selectStep(const QString &step)
{
    const auto chosen = fromRawValue<GitHubNextStep>(step);
    if (!chosen || isBusy() || !GitHubSheetRules::isStepAvailable(*chosen, repositoryState()))
        return;
    m_selectedNextStep = *chosen;
    m_errorText.clear();
    update();
}

void GitHubSheetModel::continueWithSelectedStep()
{
    if (!controller() || isBusy())
        return;
    if (const auto refusal
        = GitHubSheetRules::continueRefusal(m_commitMessage, m_selectedNextStep, repositoryState())) {
        m_errorText = *refusal;
        Q_EMIT changed();
        return;
    }
    m_errorText.clear();
    m_isCommitting = true;
    update();
    runStepSequence(controller(), m_commitMessage.trimmed(), m_includeUnstaged, m_selectedNextStep,
        [self = QPointer(this)](std::optional<QString> failure) {
            if (self)
                self->finishSequence(failure);
        });
}

void GitHubSheetModel::finishSequence(const std::optional<QString> &message)
{
    m_isCommitting = false;
    if (message)
        m_errorText = *message;
    update();
    if (!message)
        Q_EMIT dismissRequested();
}

void GitHubSheetModel::close()
{
    Q_EMIT dismissRequested();
}
