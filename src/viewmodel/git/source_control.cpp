#include "viewmodel/git/source_control.h"

#include "git/run_file_diffs.h"
#include "model/diff/unified_diff.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"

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

// Every loaded diff goes, and open rows learn to ask again.
void discardLoadedDiffs(GitRepositoryView &state)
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
void clearRepository(GitRepositoryView &state, const QString &reason)
{
    const GitRepositoryView initial;
    state.repositoryRoot.reset();
    state.branchName.clear();
    state.localBranches.clear();
    state.unavailableReason = reason;
    state.stagedSummary = {};
    state.unstagedSummary = {};
    state.revertableSummary = {};
    state.pushAvailability = { false, false, std::nullopt, reason.isEmpty() ? initial.unavailableReason : reason };
    state.isGitHubCLIInstalled = false;
    state.commits.clear();
    state.diffFiles.clear();
    state.merge = {};
    state.actionNotice.reset();
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

SourceControl::SourceControl(const Services &services, Session &session, Threads &threads,
    const Conversation &conversation, const RunActivity &activity, const Runs &runs)
    : m_services(services)
    , m_session(session)
    , m_threads(threads)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_scheduler(
          *services.clock, [this](const QUuid &requestID) { startSnapshotLoad(requestID); },
          [this] { return m_state.isRunActive; })
    , m_copiedMarks(*services.clock,
          [this] { change([this](GitRepositoryView &s) { s.diffCopiedKeys = m_copiedMarks.keys(); }); })
{
    followWindow(runs);
}

void SourceControl::followWindow(const Runs &runs)
{
    const ConversationState &conversation = m_conversation.state();
    conversation.selectedThreadID.addObserver([this](const auto &) { follow(true); });
    conversation.activeComposingContextID.addObserver([this](const auto &) { follow(true); });
    conversation.activeFolderProjectPath.addObserver([this](const auto &) { follow(false); });
    m_threads.state().folders.addObserver([this](const auto &) { follow(false); });
    m_session.state().authState.addObserver([this](const auto &) { followAuthState(); });
    m_activity.state().isAssistantGenerating.addObserver(
        [this](const auto &) { setRunActive(m_activity.state().isAssistantGenerating.get()); });
    connect(&runs, &Runs::filesEdited, this, &SourceControl::noteRunFileEdits);
    setRunActive(m_activity.state().isAssistantGenerating.get());
    follow(true);
}

QString SourceControl::followedProjectPath() const
{
    const std::optional<QString> &threadID = m_conversation.state().selectedThreadID.get();
    std::optional<QString> threadPath;
    if (threadID && !threadID->isEmpty()) {
        if (const auto thread = m_threads.threadSummaryForID(*threadID))
            threadPath = nonEmpty(thread->projectPath);
    }
    const QList<ClaudeThreadFolder> &folders = m_threads.state().folders.get();
    const std::optional<QString> firstFolder = folders.isEmpty() ? std::nullopt : nonEmpty(folders.first().projectPath);
    return GitActions::gitTargetFolderPath(
        threadPath, nonEmpty(m_conversation.state().activeFolderProjectPath.get().value_or(QString())), firstFolder)
        .value_or(QString());
}

bool SourceControl::isSignedIn() const
{
    return std::holds_alternative<ClaudeAuth::Authenticated>(m_session.state().authState.get());
}

void SourceControl::follow(bool conversationChanged)
{
    const QString path = followedProjectPath();
    const bool folderChanged = path != m_state.projectPath;
    setProjectPath(path);
    if ((folderChanged || conversationChanged) && isSignedIn())
        m_scheduler.requestRefresh();
}

void SourceControl::followAuthState()
{
    const ClaudeAuthState &auth = m_session.state().authState.get();
    if (std::holds_alternative<ClaudeAuth::Authenticated>(auth))
        follow(true);
    else if (!std::holds_alternative<ClaudeAuth::Checking>(auth))
        reset();
}

void SourceControl::setProjectPath(const QString &path)
{
    if (m_state.projectPath == path)
        return;
    m_state.projectPath = path;
    change([&](GitRepositoryView &s) { s.targetFolderPath = GitActions::gitTargetFolderPath(path, {}, {}); });
}

void SourceControl::setRunActive(bool active)
{
    if (m_state.isRunActive == active)
        return;
    m_state.isRunActive = active;
    if (active)
        m_scheduler.updateRunRefreshLoop();
    else
        m_scheduler.runEnded();
}

void SourceControl::noteRunFileEdits()
{
    m_scheduler.scheduleDebouncedRefresh();
}

void SourceControl::reset()
{
    m_scheduler.cancelTimers();
    m_scheduler.resetLoadState();
    m_state.isRunActive = false;
    m_patchesByFile.clear();
    change([](GitRepositoryView &s) {
        clearRepository(s, GitRepositoryView().unavailableReason);
        s.diffLinesByFile.clear();
        s.patchLoadingPaths.clear();
        s.lineActionInFlightIDs.clear();
        s.isApplyingBulkAction = false;
        s.isLoadingGitData = false;
    });
}

void SourceControl::refreshGitState()
{
    if (isSignedIn())
        m_scheduler.requestRefresh();
}

void SourceControl::startSnapshotLoad(const QUuid &requestID)
{
    using Result = std::optional<std::expected<Git::RepositorySnapshot, Git::ErrorType>>;
    change([](GitRepositoryView &s) { s.isLoadingGitData = true; });
    // Without a folder git is not asked: it would read the folder the application started in.
    const int commitLimit = m_state.isRunActive ? activeRunCommitLimit : idleCommitLimit;
    BackgroundJob::run(
        this,
        [path = m_state.projectPath.trimmed(), commitLimit]() -> Result {
            if (path.isEmpty())
                return std::nullopt;
            return Git::loadSnapshot(path, commitLimit);
        },
        [this, requestID](const Result &result) {
            if (!m_scheduler.isCurrent(requestID))
                return;
            const bool keepsChangedFileDiffs = m_state.isRunActive && result && *result;
            change([&](GitRepositoryView &s) {
                if (result && *result) {
                    const Git::RepositorySnapshot &snapshot = **result;
                    s.repositoryRoot = snapshot.repositoryRoot;
                    s.branchName = snapshot.branchName;
                    s.localBranches = snapshot.localBranches;
                    s.stagedSummary = snapshot.stagedSummary;
                    s.unstagedSummary = snapshot.unstagedSummary;
                    s.revertableSummary = snapshot.revertableSummary;
                    s.pushAvailability = snapshot.pushAvailability;
                    s.isGitHubCLIInstalled = snapshot.isGitHubCLIInstalled;
                    s.commits = snapshot.commits;
                    s.diffFiles = snapshot.diffFiles;
                    s.merge = snapshot.merge;
                    s.unavailableReason.clear();
                } else {
                    clearRepository(
                        s, result ? Git::unavailableReason(result->error()) : GitRepositoryView().unavailableReason);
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

void SourceControl::loadGitFileDiff(const QString &filePath)
{
    const GitRepositoryView &s = m_state.repository.get();
    if (!s.repositoryRoot || filePath.trimmed().isEmpty() || s.diffLinesByFile.contains(filePath)
        || s.patchLoadingPaths.contains(filePath))
        return;
    std::optional<QString> originalPath;
    if (const auto file = std::ranges::find(s.diffFiles, filePath, &GitDiffFile::path); file != s.diffFiles.cend())
        originalPath = file->originalPath;
    change([&](GitRepositoryView &next) { next.patchLoadingPaths.insert(filePath); });
    BackgroundJob::run(
        this,
        [root = *s.repositoryRoot, filePath, originalPath]() -> std::optional<UnifiedDiff::ParsedUnifiedDiff> {
            auto parsed = GitActions::loadWorkingTreeFileDiff(root, filePath, originalPath, RunFileDiffs::rowLimit);
            return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
        },
        [this, filePath](std::optional<UnifiedDiff::ParsedUnifiedDiff> parsed) {
            // A failed load shows as a file without rows.
            m_patchesByFile.insert(filePath, parsed ? parsed->patchesByID : QHash<QString, QString>());
            change([&](GitRepositoryView &next) {
                next.patchLoadingPaths.remove(filePath);
                next.diffLinesByFile.insert(filePath, parsed ? parsed->rows : QList<GitDiffLine>());
            });
        });
}

void SourceControl::stageAll()
{
    runBulkAction(GitActions::BulkAction::StageAll);
}

void SourceControl::revertAllUnstaged()
{
    runBulkAction(GitActions::BulkAction::RevertAllUnstaged);
}

void SourceControl::runBulkAction(GitActions::BulkAction action)
{
    if (!m_state.repository.get().repositoryRoot || m_state.repository.get().isApplyingBulkAction)
        return;
    change([](GitRepositoryView &s) { s.isApplyingBulkAction = true; });
    startPanelAction(GitActions::progressText(action));
    BackgroundJob::run(
        this, [action, root = *m_state.repository.get().repositoryRoot] { return GitActions::run(action, root); },
        [this](const std::expected<QString, Git::ErrorType> &result) {
            change([](GitRepositoryView &s) { s.isApplyingBulkAction = false; });
            finishPanelAction(result ? *result : Git::userMessage(result.error()), !result);
            if (result)
                refreshGitState();
        });
}

void SourceControl::stageGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Stage, filePath, line);
}

void SourceControl::revertGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Revert, filePath, line);
}

void SourceControl::unstageGitLine(const QString &filePath, const GitDiffLine &line)
{
    runLineAction(GitActions::LineAction::Unstage, filePath, line);
}

void SourceControl::runLineAction(GitActions::LineAction action, const QString &filePath, const GitDiffLine &line)
{
    auto task = GitActions::prepareLineAction(action, m_state.repository.get().actionsState(), m_patchesByFile,
        m_state.repository.get().lineActionInFlightIDs, filePath, line);
    if (!task)
        return;
    change([&](GitRepositoryView &s) { s.lineActionInFlightIDs.insert(task->key); });
    startPanelAction(GitActions::progressText(action));
    BackgroundJob::run(
        this, [task = *task] { return GitActions::run(task); },
        [this, key = task->key, action](std::expected<void, Git::ErrorType> result) {
            change([&](GitRepositoryView &s) { s.lineActionInFlightIDs.remove(key); });
            finishPanelAction(result ? GitActions::doneText(action) : Git::userMessage(result.error()), !result);
            if (result)
                refreshGitState();
        });
}

void SourceControl::copyGitFileDiff(const QString &filePath)
{
    auto task = RunFileDiffs::prepareCopy(m_state.repository.get().repositoryRoot, filePath, std::nullopt, std::nullopt,
        std::nullopt, m_state.repository.get().diffCopyLoadingKeys);
    if (!task) {
        if (task.error())
            finishPanelAction(*task.error(), true);
        return;
    }
    change([&](GitRepositoryView &s) { s.diffCopyLoadingKeys.insert(task->key); });
    startPanelAction(RunFileDiffs::copyProgressText);
    BackgroundJob::run(
        this, [task = *task] { return RunFileDiffs::copyText(task); },
        [this, task = *task](std::expected<QString, Git::ErrorType> text) {
            change([&](GitRepositoryView &s) { s.diffCopyLoadingKeys.remove(task.key); });
            const RunFileDiffs::CopyOutcome outcome = RunFileDiffs::finishCopy(task, text);
            if (outcome.statusText) {
                finishPanelAction(*outcome.statusText, true);
                return;
            }
            const auto copied = RunFileDiffs::copyToPasteboard(*outcome.clipboardText, outcome.successText,
                [clipboard = m_services.clipboard](const QString &text) { return clipboard->write(text); });
            finishPanelAction(copied.statusText, !copied.copied);
            if (copied.copied)
                m_copiedMarks.mark(task.key);
        });
}

void SourceControl::dismissActionNotice()
{
    change([](GitRepositoryView &s) { s.actionNotice.reset(); });
}

void SourceControl::startPanelAction(const QString &progressText)
{
    change([](GitRepositoryView &s) { s.actionNotice.reset(); });
    m_session.showStatus(progressText);
}

void SourceControl::finishPanelAction(const QString &text, bool isFailure)
{
    change([&](GitRepositoryView &s) { s.actionNotice = GitActionNotice{ text, isFailure }; });
    m_session.showStatus(text);
}

GitPanelCommands::SheetResult SourceControl::runSheetAction(const GitActions::SheetRequest &request)
{
    const SheetPromise promise = startedPromise();
    const auto task = GitActions::prepareSheetAction(request, m_state.repository.get().actionsState());
    if (!task) {
        resolve(promise, task.error());
        return promise->future();
    }
    m_session.showStatus(task->progressText);
    BackgroundJob::run(
        this, [task = *task] { return GitActions::runSheetAction(task); },
        [this, promise](const GitActions::SheetOutcome &outcome) {
            m_session.showStatus(outcome.statusText);
            if (outcome.refreshesGitState)
                refreshGitState();
            if (outcome.reloadsSessions)
                m_threads.reloadSessions();
            resolve(promise, outcome.message);
        });
    return promise->future();
}

GitPanelCommands::SheetResult SourceControl::initializeGitRepository()
{
    return runSheetAction(
        { GitActions::SheetAction::InitializeRepository, {}, false, m_state.repository.get().targetFolderPath });
}

GitPanelCommands::SheetResult SourceControl::switchGitBranch(const QString &name)
{
    return runSheetAction({ GitActions::SheetAction::SwitchBranch, name, false, std::nullopt });
}

GitPanelCommands::SheetResult SourceControl::createGitBranch(const QString &name)
{
    return runSheetAction({ GitActions::SheetAction::CreateBranch, name, false, std::nullopt });
}

GitPanelCommands::SheetResult SourceControl::commitGitChanges(const QString &message, bool stageAll)
{
    return runSheetAction({ GitActions::SheetAction::Commit, message, stageAll, std::nullopt });
}

GitPanelCommands::SheetResult SourceControl::pushGitBranch()
{
    return runSheetAction({ GitActions::SheetAction::Push, {}, false, std::nullopt });
}

GitPanelCommands::SheetResult SourceControl::createPullRequest()
{
    return runSheetAction({ GitActions::SheetAction::CreatePullRequest, {}, false, std::nullopt });
}

GitPanelCommands::SheetResult SourceControl::checkoutGitCommit(const QString &hash)
{
    return runSheetAction({ GitActions::SheetAction::CheckoutCommit, hash, false, std::nullopt });
}
