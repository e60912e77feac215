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

template <typename Value> void keepOnly(QHash<QString, Value> &byPath, const QSet<QString> &paths)
{
    for (auto entry = byPath.begin(); entry != byPath.end();)
        entry = paths.contains(entry.key()) ? std::next(entry) : byPath.erase(entry);
}

// The repository's data back to what a window without a repository shows, with that reason.
void clearRepository(GitViewState &state, const QString &reason)
{
    const GitViewState initial;
    state.repositoryRoot.reset();
    state.branchName.clear();
    state.localBranches.clear();
    state.unavailableReason = reason;
    state.stagedSummary = {};
    state.unstagedSummary = {};
    state.pushAvailability = { false, false, std::nullopt, reason.isEmpty() ? initial.unavailableReason : reason };
    state.isGitHubCLIInstalled = false;
    state.commits.clear();
    state.diffFiles.clear();
    state.merge = {};
}

} // namespace

GitEngineController::GitEngineController(Clock &clock, QObject *parent)
    : GitViewController(parent)
    , m_scheduler(
          clock, [this](const QUuid &requestID) { startSnapshotLoad(requestID); }, [this] { return m_runActive; })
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

void GitEngineController::setRunActive(bool active)
{
    if (m_runActive == active)
        return;
    m_runActive = active;
    Q_EMIT runActiveChanged();
    if (active)
        m_scheduler.updateRunRefreshLoop();
    else
        m_scheduler.runEnded();
}

void GitEngineController::noteRunFileEdits()
{
    m_scheduler.scheduleDebouncedRefresh();
}

void GitEngineController::reset()
{
    m_scheduler.cancelTimers();
    m_scheduler.resetLoadState();
    if (m_runActive) {
        m_runActive = false;
        Q_EMIT runActiveChanged();
    }
    m_patchesByFile.clear();
    change([](GitViewState &s) {
        clearRepository(s, GitViewState().unavailableReason);
        s.diffLinesByFile.clear();
        s.patchLoadingPaths.clear();
        s.lineActionInFlightIDs.clear();
        s.isApplyingBulkAction = false;
        s.isLoadingGitData = false;
    });
}

void GitEngineController::refreshGitState()
{
    m_scheduler.requestRefresh();
}

void GitEngineController::startSnapshotLoad(const QUuid &requestID)
{
    using Result = std::optional<std::expected<Git::RepositorySnapshot, Git::ErrorType>>;
    change([](GitViewState &s) { s.isLoadingGitData = true; });
    // Without a folder git is not asked: it would read the folder the application started in.
    const int commitLimit = m_runActive ? activeRunCommitLimit : idleCommitLimit;
    BackgroundJob::run(
        this,
        [path = m_projectPath.trimmed(), commitLimit]() -> Result {
            if (path.isEmpty())
                return std::nullopt;
            return Git::loadSnapshot(path, commitLimit);
        },
        [this, requestID](const Result &result) {
            if (!m_scheduler.isCurrent(requestID))
                return;
            const bool keepsChangedFileDiffs = m_runActive && result && *result;
            change([&](GitViewState &s) {
                if (result && *result) {
                    const Git::RepositorySnapshot &snapshot = **result;
                    s.repositoryRoot = snapshot.repositoryRoot;
                    s.branchName = snapshot.branchName;
                    s.localBranches = snapshot.localBranches;
                    s.stagedSummary = snapshot.stagedSummary;
                    s.unstagedSummary = snapshot.unstagedSummary;
                    s.pushAvailability = snapshot.pushAvailability;
                    s.isGitHubCLIInstalled = snapshot.isGitHubCLIInstalled;
                    s.commits = snapshot.commits;
                    s.diffFiles = snapshot.diffFiles;
                    s.merge = snapshot.merge;
                    s.unavailableReason.clear();
                } else {
                    clearRepository(
                        s, result ? Git::unavailableReason(result->error()) : GitViewState().unavailableReason);
                }
                // While a run works, files it is still changing keep their rows instead of being
                // loaded again after every snapshot.
                if (keepsChangedFileDiffs) {
                    QSet<QString> changed;
                    for (const GitDiffFile &file : s.diffFiles)
                        changed.insert(file.path);
                    keepOnly(s.diffLinesByFile, changed);
                    s.patchLoadingPaths.intersect(changed);
                    keepOnly(m_patchesByFile, changed);
                } else {
                    discardLoadedDiffs(s);
                    m_patchesByFile.clear();
                }
                s.lineActionInFlightIDs.clear();
                s.isLoadingGitData = false;
            });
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
            auto parsed = GitActions::loadWorkingTreeFileDiff(root, filePath, RunFileDiffs::rowLimit);
            return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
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
        [this, action](std::expected<void, Git::ErrorType> result) {
            change([](GitViewState &s) { s.isApplyingBulkAction = false; });
            setStatusText(result ? GitActions::doneText(action) : Git::userMessage(result.error()));
            if (result)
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

void GitEngineController::unstageGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Unstage, filePath, line);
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
        [this, key = task->key, action](std::expected<void, Git::ErrorType> result) {
            change([&](GitViewState &s) { s.lineActionInFlightIDs.remove(key); });
            setStatusText(result ? GitActions::doneText(action) : Git::userMessage(result.error()));
            if (result)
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
