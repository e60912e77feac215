#include "ui/git/git_engine_controller.h"

#include "git/diff/unified_diff.h"
#include "git/run_file_diffs.h"
#include "viewmodel/base/background_job.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPromise>

#include <memory>

using namespace Qt::StringLiterals;
namespace Git = GitRepositoryService;

namespace {

using SheetPromise = std::shared_ptr<QPromise<std::optional<QString>>>;

SheetPromise startedPromise()
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    return promise;
}

void resolve(const SheetPromise &promise, std::optional<QString> message)
{
    promise->addResult(std::move(message));
    promise->finish();
}

bool writeSystemClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

// Every loaded diff goes, and open rows learn to ask again.
void discardLoadedDiffs(GitViewState &state)
{
    state.diffLinesByFile.clear();
    state.patchLoadingPaths.clear();
    ++state.diffContentRefreshGeneration;
}

} // namespace

GitEngineController::GitEngineController(Clock &clock, QObject *parent)
    : GitViewController(parent)
    , m_scheduler(
          clock, [this](const QUuid &requestID) { startSnapshotLoad(requestID); }, [] { return false; })
    , m_copiedMarks(clock, [this] { change([this](GitViewState &s) { s.diffCopiedKeys = m_copiedMarks.keys(); }); })
    , m_writeClipboard(writeSystemClipboard)
{ }

void GitEngineController::setProjectPath(const QString &path)
{
    if (m_projectPath == path)
        return;
    m_projectPath = path;
    change([&](GitViewState &s) { s.targetFolderPath = GitActions::gitTargetFolderPath(path, {}, {}); });
    Q_EMIT projectPathChanged();
}

void GitEngineController::refreshGitState()
{
    m_scheduler.requestRefresh();
}

void GitEngineController::startSnapshotLoad(const QUuid &requestID)
{
    change([](GitViewState &s) { s.isLoadingGitData = true; });
    BackgroundJob::run(
        this, [path = m_projectPath] { return Git::loadSnapshot(path, commitLimit); },
        [this, requestID](std::expected<Git::RepositorySnapshot, Git::ErrorType> result) {
            if (!m_scheduler.isCurrent(requestID))
                return;
            change([&](GitViewState &s) {
                if (result) {
                    s.repositoryRoot = result->repositoryRoot;
                    s.branchName = result->branchName;
                    s.localBranches = result->localBranches;
                    s.stagedSummary = result->stagedSummary;
                    s.unstagedSummary = result->unstagedSummary;
                    s.pushAvailability = result->pushAvailability;
                    s.isGitHubCLIInstalled = result->isGitHubCLIInstalled;
                    s.commits = result->commits;
                    s.diffFiles = result->diffFiles;
                    s.unavailableReason.clear();
                } else {
                    const GitViewState initial;
                    s.repositoryRoot.reset();
                    s.branchName.clear();
                    s.localBranches.clear();
                    s.unavailableReason = Git::unavailableReason(result.error());
                    s.stagedSummary = {};
                    s.unstagedSummary = {};
                    s.pushAvailability = { false, false, std::nullopt,
                        s.unavailableReason.isEmpty() ? initial.unavailableReason : s.unavailableReason };
                    s.isGitHubCLIInstalled = false;
                    s.commits.clear();
                    s.diffFiles.clear();
                }
                discardLoadedDiffs(s);
                s.lineActionInFlightIDs.clear();
                s.isLoadingGitData = false;
            });
            m_patchesByFile.clear();
            m_scheduler.finishLoad();
        });
}

void GitEngineController::loadGitFileDiff(const QString &filePath)
{
    const GitViewState &s = state();
    if (!s.repositoryRoot || filePath.trimmed().isEmpty() || s.diffLinesByFile.contains(filePath)
        || s.patchLoadingPaths.contains(filePath))
        return;
    change([&](GitViewState &next) { next.patchLoadingPaths.insert(filePath); });
    BackgroundJob::run(
        this,
        [root = *s.repositoryRoot, filePath]() -> std::optional<UnifiedDiff::ParsedUnifiedDiff> {
            const auto text = Git::fileDiffText(root, filePath);
            if (!text)
                return std::nullopt;
            return UnifiedDiff::parseUnifiedDiffLines(*text, RunFileDiffs::rowLimit);
        },
        [this, filePath](std::optional<UnifiedDiff::ParsedUnifiedDiff> parsed) {
            // A failed load shows as a file without rows.
            m_patchesByFile.insert(filePath, parsed ? parsed->patchesByID : QHash<QString, QString>());
            change([&](GitViewState &next) {
                next.patchLoadingPaths.remove(filePath);
                next.diffLinesByFile.insert(filePath, parsed ? parsed->rows : QList<GitDiffLine>());
            });
        });
}

void GitEngineController::stageAll()
{
    runBulkAction(GitActions::BulkAction::StageAll);
}

void GitEngineController::revertAllUnstaged()
{
    runBulkAction(GitActions::BulkAction::RevertAllUnstaged);
}

void GitEngineController::runBulkAction(GitActions::BulkAction action)
{
    if (!state().repositoryRoot || state().isApplyingBulkAction)
        return;
    change([](GitViewState &s) { s.isApplyingBulkAction = true; });
    setStatusText(GitActions::progressText(action));
    BackgroundJob::run(
        this, [action, root = *state().repositoryRoot] { return GitActions::run(action, root); },
        [this](std::expected<void, Git::ErrorType> result) {
            change([](GitViewState &s) { s.isApplyingBulkAction = false; });
            if (!result)
                setStatusText(Git::userMessage(result.error()));
            else
                refreshGitState();
        });
}

void GitEngineController::stageGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Stage, filePath, line);
}

void GitEngineController::revertGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Revert, filePath, line);
}

void GitEngineController::runLineAction(GitActions::LineAction action, const QString &filePath, const GitDiffLine &line)
{
    auto task = GitActions::prepareLineAction(
        action, repositoryState(), m_patchesByFile, state().lineActionInFlightIDs, filePath, line);
    if (!task)
        return;
    change([&](GitViewState &s) { s.lineActionInFlightIDs.insert(task->key); });
    setStatusText(GitActions::progressText(action));
    BackgroundJob::run(
        this, [task = *task] { return GitActions::run(task); },
        [this, key = task->key](std::expected<void, Git::ErrorType> result) {
            change([&](GitViewState &s) { s.lineActionInFlightIDs.remove(key); });
            if (!result)
                setStatusText(Git::userMessage(result.error()));
            else
                refreshGitState();
        });
}

void GitEngineController::copyGitFileDiff(const QString &filePath)
{
    auto task = RunFileDiffs::prepareCopy(
        state().repositoryRoot, filePath, std::nullopt, std::nullopt, std::nullopt, state().diffCopyLoadingKeys);
    if (!task) {
        if (task.error())
            setStatusText(*task.error());
        return;
    }
    change([&](GitViewState &s) { s.diffCopyLoadingKeys.insert(task->key); });
    setStatusText(RunFileDiffs::copyProgressText);
    BackgroundJob::run(
        this, [task = *task] { return RunFileDiffs::copyText(task); },
        [this, task = *task](std::expected<QString, Git::ErrorType> text) {
            change([&](GitViewState &s) { s.diffCopyLoadingKeys.remove(task.key); });
            const RunFileDiffs::CopyOutcome outcome = RunFileDiffs::finishCopy(task, text);
            if (outcome.statusText) {
                setStatusText(*outcome.statusText);
                return;
            }
            const auto copied
                = RunFileDiffs::copyToPasteboard(*outcome.clipboardText, outcome.successText, m_writeClipboard);
            setStatusText(copied.statusText);
            if (copied.copied)
                m_copiedMarks.mark(task.key);
        });
}

GitViewController::SheetResult GitEngineController::runSheetAction(const GitActions::SheetRequest &request)
{
    const SheetPromise promise = startedPromise();
    const auto task = GitActions::prepareSheetAction(request, repositoryState());
    if (!task) {
        resolve(promise, task.error());
        return promise->future();
    }
    setStatusText(task->progressText);
    BackgroundJob::run(
        this, [task = *task] { return GitActions::runSheetAction(task); },
        [this, promise](const GitActions::SheetOutcome &outcome) {
            setStatusText(outcome.statusText);
            if (outcome.refreshesGitState)
                refreshGitState();
            if (outcome.reloadsSessions)
                Q_EMIT sessionsReloadRequested();
            resolve(promise, outcome.message);
        });
    return promise->future();
}

GitViewController::SheetResult GitEngineController::initializeGitRepository()
{
    return runSheetAction({ GitActions::SheetAction::InitializeRepository, {}, false, state().targetFolderPath });
}

GitViewController::SheetResult GitEngineController::switchGitBranch(const QString &name)
{
    return runSheetAction({ GitActions::SheetAction::SwitchBranch, name, false, std::nullopt });
}

GitViewController::SheetResult GitEngineController::createGitBranch(const QString &name)
{
    return runSheetAction({ GitActions::SheetAction::CreateBranch, name, false, std::nullopt });
}

GitViewController::SheetResult GitEngineController::commitGitChanges(const QString &message, bool stageAll)
{
    return runSheetAction({ GitActions::SheetAction::Commit, message, stageAll, std::nullopt });
}

GitViewController::SheetResult GitEngineController::pushGitBranch()
{
    return runSheetAction({ GitActions::SheetAction::Push, {}, false, std::nullopt });
}

GitViewController::SheetResult GitEngineController::createPullRequest()
{
    return runSheetAction({ GitActions::SheetAction::CreatePullRequest, {}, false, std::nullopt });
}

GitViewController::SheetResult GitEngineController::checkoutGitCommit(const QString &hash)
{
    return runSheetAction({ GitActions::SheetAction::CheckoutCommit, hash, false, std::nullopt });
}
