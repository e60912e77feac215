#include "viewmodel/threads/session_list_loader.h"

#include "model/text_order.h"
#include "threads/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_text.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/threads/threads.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

SessionListLoader::SessionListLoader(Threads &owner, SidebarState &sidebar, const Services &services, Session &session,
    Settings &settings, RunActivity &activity, Conversation &conversation, SidebarController &sidebarController)
    : m_owner(owner)
    , m_state(sidebar)
    , m_services(services)
    , m_session(session)
    , m_settings(settings)
    , m_activity(activity)
    , m_conversation(conversation)
    , m_sidebar(sidebarController)
{
    // Once the window has started, a change of the list's limits lists the sessions again.
    QObject::connect(&settings, &Settings::threadVisibilityChanged, &owner, [this] {
        if (m_session.isStarted())
            reloadSessions();
    });
}

void SessionListLoader::cancelVisibleThreadWarmup()
{
    m_state.visibleThreadWarmTask.cancel();
    m_state.visibleThreadWarmTask = {};
}

void SessionListLoader::reloadSessions()
{
    if (!std::holds_alternative<ClaudeAuth::Authenticated>(m_session.state().authState.get()))
        return;
    if (m_session.state().isRefreshing.get())
        return;
    ++m_reloadGeneration;
    if (m_conversation.needsInitialComposingContext()) {
        const std::optional<QString> remembered = Conversation::rememberedProjectPath();
        const QString path = remembered.value_or(m_owner.currentProjectPath());
        m_conversation.restoreInitialComposingContext(
            path, m_owner.folderTitleForProjectPath(path), remembered.has_value());
    }
    cancelVisibleThreadWarmup();
    m_session.setRefreshing(true);
    m_session.showStatus(u"Loading recent sessions..."_s);
    const std::optional<QString> snapshot = m_conversation.state().selectedThreadID.get();
    const std::optional<QDateTime> cutoff
        = SidebarRules::visibilityCutoff(m_services.clock->now(), m_settings.state().threadVisibilityMaxAgeDays.get());

    if (!m_state.folders.get().isEmpty())
        return startFreshPhase(cutoff, snapshot);
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        &m_owner, [transcripts, cutoff] { return transcripts->loadCachedThreadSummaries(cutoff); },
        [this, cutoff, snapshot](QList<ClaudeThreadFolder> cached) {
            applyCachedList(cached);
            startFreshPhase(cutoff, snapshot);
        });
}

void SessionListLoader::applyCachedList(const QList<ClaudeThreadFolder> &cached)
{
    if (!m_state.folders.get().isEmpty() || cached.isEmpty())
        return;
    const QList<ClaudeThreadFolder> list
        = m_sidebar.buildSidebarThreadList(m_sidebar.applySidebarFolderCustomizations(cached), false);
    m_loaded = cached;
    m_loadedByID.clear();
    m_sidebar.showThreadList(list);
    m_conversation.applyInitialProjectSelection(m_state.folders.get());
    m_session.showStatus(u"Updating sessions..."_s);

    const ConversationState &conversation = m_conversation.state();
    if (conversation.selectedThreadID.get() || conversation.isComposingNewThread.get())
        return;
    if (const auto recent = SidebarRules::mostRecentPrimaryThread(list)) {
        m_conversation.setSelectedThreadID(recent->id);
        reselectThreadAfterPrefetch(recent->id);
    }
}

void SessionListLoader::startFreshPhase(const std::optional<QDateTime> &cutoff, const std::optional<QString> &snapshot)
{
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    QPointer<QObject> guard(&m_owner);
    // Partial lists come on the scanning thread; each only posts its merge to the GUI thread.
    const auto onProgress = [this, guard](const QList<ClaudeThreadFolder> &partial) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, guard, partial] {
                if (guard)
                    mergePartialList(partial);
            },
            Qt::QueuedConnection);
    };
    BackgroundJob::run(
        &m_owner, [transcripts, cutoff, onProgress] { return transcripts->loadThreadSummaries(cutoff, onProgress); },
        [this, snapshot](QList<ClaudeThreadFolder> loaded) { applyFinalList(loaded, snapshot); });
}

void SessionListLoader::mergePartialList(const QList<ClaudeThreadFolder> &partial)
{
    if (!m_session.state().isRefreshing.get())
        return;
    // A scan of unchanged transcripts reports what was loaded before: the list shown stays.
    if (repeatsLoadedList(partial))
        return;
    // The threads by id, pointed at and copied once into their folders: the shown ones, then the
    // partial list's, which win.
    QHash<QString, const ClaudeThreadSummary *> byID;
    for (const QList<ClaudeThreadFolder> *source : { &m_state.folders.get(), &partial }) {
        for (const ClaudeThreadFolder &folder : *source) {
            for (const ClaudeThreadSummary &thread : folder.threads)
                byID.insert(thread.id, &thread);
        }
    }
    QHash<QString, QList<const ClaudeThreadSummary *>> grouped;
    for (const ClaudeThreadSummary *thread : std::as_const(byID))
        grouped[thread->projectPath].append(thread);
    QList<ClaudeThreadFolder> folders;
    folders.reserve(grouped.size());
    for (auto it = grouped.begin(); it != grouped.end(); ++it) {
        QList<const ClaudeThreadSummary *> &threads = it.value();
        std::ranges::stable_sort(threads,
            [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return threadSummaryPrecedes(*a, *b); });
        ClaudeThreadFolder folder{ it.key(), m_sidebar.folderTitleForProjectPath(it.key()), it.key(), {} };
        folder.threads.reserve(threads.size());
        for (const ClaudeThreadSummary *thread : std::as_const(threads))
            folder.threads.append(*thread);
        folders.append(std::move(folder));
    }
    std::ranges::stable_sort(folders, [](const ClaudeThreadFolder &a, const ClaudeThreadFolder &b) {
        return localizedCaseInsensitivePrecedes(a.title, b.title);
    });
    QList<ClaudeThreadFolder> list
        = m_sidebar.buildSidebarThreadList(m_sidebar.applySidebarFolderCustomizations(folders), false);
    if (list != m_state.folders.get())
        m_state.folders.set(std::move(list));
    m_conversation.applyInitialProjectSelection(m_state.folders.get());
}

bool SessionListLoader::repeatsLoadedList(const QList<ClaudeThreadFolder> &partial)
{
    if (m_loaded.isEmpty())
        return false;
    if (m_loadedByID.isEmpty()) {
        for (const ClaudeThreadFolder &folder : std::as_const(m_loaded)) {
            for (const ClaudeThreadSummary &thread : folder.threads)
                m_loadedByID.insert(thread.id, &thread);
        }
    }
    for (const ClaudeThreadFolder &folder : partial) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            const ClaudeThreadSummary *loaded = m_loadedByID.value(thread.id);
            if (!loaded || !(*loaded == thread))
                return false;
        }
    }
    return true;
}

void SessionListLoader::applyFinalList(const QList<ClaudeThreadFolder> &loaded, const std::optional<QString> &snapshot)
{
    SidebarState &sidebar = m_state;
    const ConversationState &conversation = m_conversation.state();

    const QList<ClaudeThreadFolder> customized = m_sidebar.applySidebarFolderCustomizations(loaded);
    const QList<ClaudeThreadFolder> list = m_sidebar.buildSidebarThreadList(customized, true);
    m_loaded = loaded;
    m_loadedByID.clear();
    m_sidebar.showThreadList(list);
    m_conversation.applyInitialProjectSelection(m_state.folders.get());
    m_conversation.mergeComposingContextsIntoSidebar(list);
    Q_EMIT m_owner.threadListLoaded(list);

    QSet<QString> liveIDs;
    QList<const ClaudeThreadSummary *> visibleThreads;
    for (const ClaudeThreadFolder &folder : list) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            liveIDs.insert(thread.id);
            visibleThreads.append(&thread);
        }
    }
    m_conversation.pruneRenderIDs(liveIDs, sidebar.absorbedPredecessorThreadsByID);
    m_conversation.pruneCaches(liveIDs);
    m_conversation.pruneContextEntries(liveIDs);
    m_activity.keepMarksOf(liveIDs);

    const qsizetype count = visibleThreads.size();
    if (count == 0) {
        m_session.setRefreshing(false);
        bool loadedAny = false;
        for (const ClaudeThreadFolder &folder : customized)
            loadedAny = loadedAny || !folder.threads.isEmpty();
        m_session.showStatus(
            loadedAny ? u"No sessions match your visibility settings"_s : SessionListText::noSessionsFound());
        // Whether the scan left the old threads out by their file times or the list by their last
        // activity, the age alone may hide them all: the note counts them either way.
        countThreadsHiddenByAge();
        m_conversation.setLoadingThread(std::nullopt);
        m_activity.clearMarks();
        if (!conversation.isComposingNewThread.get())
            m_conversation.clearSelectedThread();
        return;
    }

    m_state.hiddenThreadsNote.set({});
    const std::optional<QString> resolved = resolveSelectionAfterReload(
        conversation.selectedThreadID.get() ? conversation.selectedThreadID.get() : snapshot, liveIDs, list);
    m_session.setRefreshing(false);
    m_session.showIdleStatus(u"Loaded %1 thread%2"_s.arg(count).arg(count == 1 ? QString() : u"s"_s));
    if (conversation.isComposingNewThread.get())
        return;

    if (resolved && liveIDs.contains(*resolved)) {
        const ClaudeThreadSummary *match = nullptr;
        for (const ClaudeThreadSummary *thread : std::as_const(visibleThreads)) {
            if (thread->id == *resolved) {
                match = thread;
                break;
            }
        }
        if (const auto &selected = conversation.selectedThread.get(); selected && selected->id == *resolved) {
            if (!(*selected == *match))
                m_conversation.setSelectedThreadSummary(*match);
            if (conversation.activeFolderProjectPath.get() != match->projectPath)
                m_conversation.setActiveFolder(match->projectPath);
        } else {
            m_conversation.prefetchThreadMessages(*match, Conversation::selectionPrefetchWindow, true);
            m_conversation.setSelectedThreadID(*resolved);
            reselectThreadAfterPrefetch(*resolved);
        }
    }

    const auto &active = conversation.activeFolderProjectPath.get();
    const bool activeListed = active
        && std::ranges::any_of(list, [&](const ClaudeThreadFolder &folder) { return folder.projectPath == *active; });
    if (!activeListed) {
        if (const auto &selected = conversation.selectedThread.get())
            m_conversation.setActiveFolder(selected->projectPath);
        else
            m_conversation.setActiveFolder(list.first().projectPath);
    }
    m_owner.warmVisibleThreads(conversation.selectedThreadID.get());
}

void SessionListLoader::countThreadsHiddenByAge()
{
    const int days = m_settings.state().threadVisibilityMaxAgeDays.get();
    if (!SidebarRules::visibilityCutoff(m_services.clock->now(), days)) {
        m_state.hiddenThreadsNote.set({});
        return;
    }
    // The same scan without the age: what the list would hold if the user chose all history. It
    // runs only while the list is empty, and its answer is dropped once another reload started.
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        &m_owner,
        [transcripts] {
            return transcripts->loadThreadSummaries(std::nullopt, [](const QList<ClaudeThreadFolder> &) {});
        },
        [this, days, generation = m_reloadGeneration](QList<ClaudeThreadFolder> all) {
            if (generation != m_reloadGeneration || m_session.state().isRefreshing.get())
                return;
            const int hidden = m_sidebar.countListablePrimaryThreads(m_sidebar.applySidebarFolderCustomizations(all));
            m_state.hiddenThreadsNote.set(hidden > 0 ? SessionListText::threadsHiddenByAge(hidden, days) : QString());
            if (hidden > 0)
                m_session.showStatus(m_state.hiddenThreadsNote.get());
        });
}

std::optional<QString> SessionListLoader::resolveSelectionAfterReload(
    const std::optional<QString> &previousID, const QSet<QString> &listedIDs, const QList<ClaudeThreadFolder> &folders)
{
    if (previousID) {
        const QHash<QString, QString> links = SidebarRules::handoffLinksFromMetadata(m_owner.m_metadata.store());
        if (const auto successor = SidebarRules::resolveHandoffSuccessor(*previousID, links, listedIDs)) {
            m_conversation.inheritRenderID(*previousID, *successor);
            return successor;
        }
    }
    if (m_conversation.state().isComposingNewThread.get())
        return std::nullopt;
    if (const auto recent = SidebarRules::mostRecentPrimaryThread(folders))
        return recent->id;
    return std::nullopt;
}

void SessionListLoader::reselectThreadAfterPrefetch(const QString &threadID)
{
    m_services.clock->singleShot(std::chrono::milliseconds(0), &m_owner, [this, threadID] {
        if (m_conversation.state().selectedThreadID.get() == threadID)
            m_owner.selectThread(threadID);
    });
}
