#include "viewmodel/threads/threads.h"

#include "platform/clock.h"
#include "platform/preferences.h"
#include "threads/sidebar_rules.h"
#include "threads/thread_folders.h"
#include "threads/thread_titles.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_loader.h"
#include "viewmodel/threads/sidebar_controller.h"

#include <QSet>

namespace {

constexpr int warmupRecentThreads = 5;
constexpr int warmupPrefetchCap = 12;

} // namespace

Threads::Threads(const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata,
    RunActivity &activity, Messages &messages, Conversation &conversation, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_session(session)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_activity(activity)
    , m_conversation(conversation)
{
    m_sidebar = std::make_unique<SidebarController>(
        *this, m_state, services, session, settings, metadata, activity, messages, conversation);
    m_loader = std::make_unique<SessionListLoader>(
        *this, m_state, services, session, settings, activity, conversation, *m_sidebar);
    connect(&session, &Session::signedOut, this, &Threads::signedOut);
    // Other windows of the process: their metadata changes and sidebar keys.
    connect(&metadata, &ThreadMetadata::changedElsewhere, this, [this] { m_sidebar->followChangesElsewhere(); });
    connect(&Preferences::instance(), &Preferences::changed, this,
        [this](const QString &key) { m_sidebar->followStoredCustomizations(key); });
}

Threads::~Threads() = default;

void Threads::signedOut()
{
    m_state.visibleThreadWarmTask.cancel();
    ++m_state.visibleThreadWarmGeneration;
    m_state.folders.set({});
    m_state.hiddenThreadsNote.set({});
}

std::optional<ClaudeThreadSummary> Threads::threadSummaryForID(const QString &threadID) const
{
    for (const ClaudeThreadFolder &folder : m_state.folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID)
                return thread;
        }
    }
    return std::nullopt;
}

std::optional<ClaudeThreadSummary> Threads::threadSummaryIncludingAbsorbed(const QString &threadID) const
{
    if (auto listed = threadSummaryForID(threadID))
        return listed;
    const auto &absorbed = m_state.absorbedPredecessorThreadsByID;
    if (const auto found = absorbed.constFind(threadID); found != absorbed.constEnd())
        return *found;
    return std::nullopt;
}

QList<ClaudeThreadSummary> Threads::predecessorThreadSummaries(const ClaudeThreadSummary &thread) const
{
    const auto &entries = m_metadata.store().threads;
    QList<ClaudeThreadSummary> chain;
    QSet<QString> seen{ thread.id };
    QString current = thread.id;
    while (true) {
        const auto entry = entries.constFind(current);
        if (entry == entries.constEnd() || !entry->predecessorThreadID || seen.contains(*entry->predecessorThreadID))
            break;
        const std::optional<ClaudeThreadSummary> predecessor
            = threadSummaryIncludingAbsorbed(*entry->predecessorThreadID);
        if (!predecessor)
            break;
        chain.append(*predecessor);
        seen.insert(predecessor->id);
        current = predecessor->id;
    }
    return chain;
}

QString Threads::folderTitleForProjectPath(const QString &projectPath) const
{
    return SidebarRules::folderTitleForProjectPath(projectPath, m_state.folders.get(), m_state.folderTitleOverrides);
}

QString Threads::currentProjectPath() const
{
    if (const std::optional<QString> path = m_conversation.currentProjectPath())
        return *path;
    if (!m_state.folders.get().isEmpty())
        return m_state.folders.get().first().projectPath;
    // No folder at all: none. The folder the process was started in is nobody's project, and the
    // window's git must not read a repository there.
    return QString();
}

bool Threads::isThreadBusy(const QString &threadID) const
{
    return m_sidebar->isThreadBusy(threadID);
}

void Threads::selectThread(const std::optional<QString> &threadID)
{
    const std::optional<ClaudeThreadSummary> listed = threadID ? threadSummaryForID(*threadID) : std::nullopt;
    m_conversation.selectThread(
        threadID, listed, listed ? predecessorThreadSummaries(*listed) : QList<ClaudeThreadSummary>());
    if (listed)
        warmVisibleThreads(listed->id);
}

void Threads::prefetchThread(const QString &threadID, bool includeImagePreviews)
{
    if (threadID.isEmpty() || threadID == m_conversation.state().selectedThreadID.get())
        return;
    if (m_conversation.cache().cachedMessagesByThreadID.value(threadID).isEmpty()) {
        if (const auto thread = threadSummaryForID(threadID))
            m_conversation.prefetchThread(*thread, Conversation::hoverPrefetchWindow, includeImagePreviews);
        return;
    }
    m_conversation.prefetchThread(ClaudeThreadSummary{ .id = threadID }, 0, includeImagePreviews);
}

void Threads::warmVisibleThreads(const std::optional<QString> &selectedThreadID)
{
    const QList<ClaudeThreadFolder> &folders = m_state.folders.get();
    if (folders.isEmpty())
        return;
    QList<const ClaudeThreadSummary *> primaries;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Primary)
                primaries.append(&thread);
        }
    }
    const qsizetype recent = std::min<qsizetype>(warmupRecentThreads, primaries.size());
    std::ranges::partial_sort(primaries, primaries.begin() + recent,
        [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return recentThreadPrecedes(*a, *b); });
    QStringList candidates;
    for (qsizetype i = 0; i < recent; ++i)
        candidates.append(primaries.at(i)->id);
    if (selectedThreadID) {
        for (const ClaudeThreadFolder &folder : folders) {
            const QStringList around = ThreadFolders::neighbourThreadIDs(folder, *selectedThreadID);
            if (!around.isEmpty()) {
                candidates.append(around);
                break;
            }
        }
    }
    QSet<QString> met;
    int calls = 0;
    for (const QString &id : std::as_const(candidates)) {
        if (id == selectedThreadID || met.contains(id))
            continue;
        met.insert(id);
        prefetchThread(id, true);
        if (++calls == warmupPrefetchCap)
            break;
    }
}

void Threads::startNewThread(const QString &projectPath)
{
    m_conversation.startNewThread(projectPath, folderTitleForProjectPath(projectPath));
}

void Threads::reloadSessions()
{
    m_loader->reloadSessions();
}

void Threads::loadSidebarCustomizations()
{
    m_sidebar->loadSidebarCustomizations();
}

QList<ClaudeThreadFolder> Threads::showLoadedList(const QList<ClaudeThreadFolder> &loaded)
{
    const QList<ClaudeThreadFolder> list
        = m_sidebar->buildSidebarThreadList(m_sidebar->applySidebarFolderCustomizations(loaded), true);
    m_sidebar->showThreadList(list);
    return list;
}

std::optional<QString> Threads::resolveSelectionAfterReload(
    const std::optional<QString> &previousID, const QSet<QString> &listedIDs, const QList<ClaudeThreadFolder> &folders)
{
    return m_loader->resolveSelectionAfterReload(previousID, listedIDs, folders);
}

void Threads::touchThreadInFolders(const QString &threadID)
{
    m_sidebar->touchThreadInFolders(threadID);
}

void Threads::unhideFolder(const QString &projectPath)
{
    m_sidebar->unhideFolder(projectPath);
}

void Threads::addProjectToSidebar(const QString &path)
{
    m_sidebar->addProjectToSidebar(path);
}

void Threads::resetSidebarCustomizations()
{
    m_sidebar->resetSidebarCustomizations();
}

void Threads::archiveThread(const ClaudeThreadSummary &thread)
{
    m_sidebar->archiveThread(thread);
}

void Threads::renameThread(const ClaudeThreadSummary &thread, const QString &title)
{
    m_sidebar->renameThread(thread, title);
}

void Threads::setShowArchivedThreads(bool show)
{
    m_state.showArchivedThreads.set(show);
}

void Threads::setTitleOverrideIfMissing(const QString &threadID, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (!m_state.threadTitleOverrides.value(threadID).trimmed().isEmpty() || trimmed.isEmpty())
        return;
    m_state.threadTitleOverrides.insert(threadID, trimmed);
    m_sidebar->saveSidebarCustomizations();
}

void Threads::listThreadOfPeer(const ClaudeThreadFolder &theirFolder, const ClaudeThreadSummary &thread)
{
    QList<ClaudeThreadFolder> folders = m_state.folders.get();
    const auto ours = std::ranges::find(folders, theirFolder.id, &ClaudeThreadFolder::id);
    if (ours != folders.end())
        ours->threads.prepend(thread);
    else
        folders.append({ theirFolder.id, theirFolder.title, theirFolder.projectPath, { thread } });
    m_state.folders.set(folders);
}

void Threads::showThreadTitle(const QString &threadID, const QString &title)
{
    m_state.folders.set(ThreadTitles::foldersRenamingThread(m_state.folders.get(), threadID, title));
    if (const auto &selected = m_conversation.state().selectedThread.get(); selected && selected->id == threadID) {
        std::optional<ClaudeThreadSummary> renamed = threadSummaryForID(threadID);
        if (!renamed) {
            renamed = *selected;
            renamed->title = title;
        }
        m_conversation.setSelectedThreadSummary(renamed);
    }
}

bool Threads::setChatImagePaths(const QString &threadID, const QStringList &paths)
{
    if (m_state.historicalChatImagePaths.value(threadID) == paths)
        return false;
    m_state.historicalChatImagePaths.insert(threadID, paths);
    ++m_state.chatImageRevisions[threadID];
    return true;
}

void Threads::startPollingIfNeeded()
{
    if (!m_activity.hasRunsAtWork()) {
        m_pollingTask.cancel();
        m_pollingTask = {};
        return;
    }
    if (m_pollingTask.isRunning())
        return;
    const TaskHandle task = TaskHandle::start();
    m_pollingTask = task;
    TaskHandle(task).waitOn(m_services.clock->singleShot(pollingPeriod, this, [this, task] { pollOnce(task); }));
}

void Threads::pollOnce(const TaskHandle &task)
{
    const auto end = [this, task] {
        if (m_pollingTask == task)
            m_pollingTask = {};
        TaskHandle(task).finish();
    };
    if (!m_activity.hasRunsAtWork())
        return end();
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    const std::optional<QDateTime> cutoff
        = SidebarRules::visibilityCutoff(m_services.clock->now(), m_settings.state().threadVisibilityMaxAgeDays.get());
    BackgroundJob::run(
        this,
        [transcripts, cutoff] {
            return transcripts->loadThreadSummaries(cutoff, [](const QList<ClaudeThreadFolder> &) {});
        },
        [this, task, end](QList<ClaudeThreadFolder> loaded) {
            // A scan that ends after the last run did is dropped.
            if (!m_activity.hasRunsAtWork())
                return end();
            m_conversation.mergeComposingContextsIntoSidebar(showLoadedList(loaded));
            if (task.isCancelled())
                return end();
            TaskHandle(task).waitOn(
                m_services.clock->singleShot(pollingPeriod, this, [this, task] { pollOnce(task); }));
        });
}
