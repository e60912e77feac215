#include "viewmodel/threads/session_list_loader.h"

#include "model/text_order.h"
#include "runs/collection_rules.h"
#include "runs/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_text.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

SessionListLoader::SessionListLoader(WindowState &state, RunActivity &activity, Messages &messages, Session &session,
    Settings &settings, const Services &services, WindowOperations &operations, SidebarController &sidebar,
    SelectionController &selection, MessageCacheController &cache, ComposingContextController &contexts,
    QObject *window)
    : m_state(state)
    , m_activity(activity)
    , m_messages(messages)
    , m_session(session)
    , m_settings(settings)
    , m_services(services)
    , m_operations(operations)
    , m_sidebar(sidebar)
    , m_selection(selection)
    , m_cache(cache)
    , m_contexts(contexts)
    , m_window(window)
{
    // Once the window has started, a change of the list's limits lists the sessions again.
    QObject::connect(&settings, &Settings::threadVisibilityChanged, window, [this] {
        if (m_session.isStarted())
            reloadSessions();
    });
}

void SessionListLoader::cancelVisibleThreadWarmup()
{
    m_state.sidebar.visibleThreadWarmTask.cancel();
    m_state.sidebar.visibleThreadWarmTask = {};
}

void SessionListLoader::reloadSessions()
{
    if (!std::holds_alternative<ClaudeAuth::Authenticated>(m_state.session.authState.get()))
        return;
    if (m_state.session.isRefreshing.get())
        return;
    m_contexts.restoreInitialComposingContext();
    cancelVisibleThreadWarmup();
    m_session.setRefreshing(true);
    m_session.showStatus(u"Loading recent sessions..."_s);
    const std::optional<QString> snapshot = m_state.conversation.selectedThreadID.get();
    const std::optional<QDateTime> cutoff
        = SidebarRules::visibilityCutoff(m_services.clock->now(), m_state.preferences.threadVisibilityMaxAgeDays.get());

    if (!m_state.sidebar.folders.get().isEmpty())
        return startFreshPhase(cutoff, snapshot);
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        m_window, [transcripts, cutoff] { return transcripts->loadCachedThreadSummaries(cutoff); },
        [this, cutoff, snapshot](QList<ClaudeThreadFolder> cached) {
            applyCachedList(cached);
            startFreshPhase(cutoff, snapshot);
        });
}

void SessionListLoader::applyCachedList(const QList<ClaudeThreadFolder> &cached)
{
    if (!m_state.sidebar.folders.get().isEmpty() || cached.isEmpty())
        return;
    const QList<ClaudeThreadFolder> list
        = m_sidebar.buildSidebarThreadList(m_sidebar.applySidebarFolderCustomizations(cached), false);
    m_loaded = cached;
    m_loadedByID.clear();
    m_sidebar.showThreadList(list);
    m_contexts.applyInitialProjectSelection();
    m_session.showStatus(u"Updating sessions..."_s);

    ConversationState &conversation = m_state.conversation;
    if (conversation.selectedThreadID.get() || conversation.isComposingNewThread.get())
        return;
    if (const auto recent = SidebarRules::mostRecentPrimaryThread(list)) {
        conversation.selectedThreadID.set(recent->id);
        m_selection.reselectThreadAfterPrefetch(recent->id);
    }
}

void SessionListLoader::startFreshPhase(const std::optional<QDateTime> &cutoff, const std::optional<QString> &snapshot)
{
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    QPointer<QObject> guard(m_window);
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
        m_window, [transcripts, cutoff, onProgress] { return transcripts->loadThreadSummaries(cutoff, onProgress); },
        [this, snapshot](QList<ClaudeThreadFolder> loaded) { applyFinalList(loaded, snapshot); });
}

void SessionListLoader::mergePartialList(const QList<ClaudeThreadFolder> &partial)
{
    if (!m_state.session.isRefreshing.get())
        return;
    // A scan of unchanged transcripts reports what was loaded before: the list shown stays.
    if (repeatsLoadedList(partial))
        return;
    // The threads by id, pointed at and copied once into their folders: the shown ones, then the
    // partial list's, which win.
    QHash<QString, const ClaudeThreadSummary *> byID;
    for (const QList<ClaudeThreadFolder> *source : { &m_state.sidebar.folders.get(), &partial }) {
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
    if (list != m_state.sidebar.folders.get())
        m_state.sidebar.folders.set(std::move(list));
    m_contexts.applyInitialProjectSelection();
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
    SidebarState &sidebar = m_state.sidebar;
    ConversationState &conversation = m_state.conversation;

    const QList<ClaudeThreadFolder> customized = m_sidebar.applySidebarFolderCustomizations(loaded);
    const QList<ClaudeThreadFolder> list = m_sidebar.buildSidebarThreadList(customized, true);
    m_loaded = loaded;
    m_loadedByID.clear();
    m_sidebar.showThreadList(list);
    m_contexts.applyInitialProjectSelection();
    m_contexts.mergeComposingContextsIntoSidebar(list);
    WindowOperations::call(m_operations.generateThreadTitles, list);

    QSet<QString> liveIDs;
    QList<const ClaudeThreadSummary *> visibleThreads;
    for (const ClaudeThreadFolder &folder : list) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            liveIDs.insert(thread.id);
            visibleThreads.append(&thread);
        }
    }
    conversation.conversationRenderIDByThreadID = CollectionRules::renderIDsOfListedThreads(
        conversation.conversationRenderIDByThreadID, liveIDs, sidebar.absorbedPredecessorThreadsByID);
    m_cache.pruneThreadMessageCaches(liveIDs);
    conversation.composerDraftByContextKey
        = CollectionRules::contextEntriesOfListedThreads(conversation.composerDraftByContextKey, liveIDs);
    if (const auto &steers = conversation.pendingSteerInstructionsByContextKey.get();
        CollectionRules::contextEntriesOfListedThreads(steers, liveIDs).size() != steers.size())
        conversation.pendingSteerInstructionsByContextKey.set(
            CollectionRules::contextEntriesOfListedThreads(steers, liveIDs));
    m_activity.keepMarksOf(liveIDs);

    const qsizetype count = visibleThreads.size();
    if (count == 0) {
        m_session.setRefreshing(false);
        bool loadedAny = false;
        for (const ClaudeThreadFolder &folder : customized)
            loadedAny = loadedAny || !folder.threads.isEmpty();
        m_session.showStatus(
            loadedAny ? u"No sessions match your visibility settings"_s : SessionListText::noSessionsFound());
        conversation.loadingThreadID.set(std::nullopt);
        m_activity.clearMarks();
        if (!conversation.isComposingNewThread.get()) {
            conversation.selectedThreadID.set(std::nullopt);
            conversation.selectedThread.set(std::nullopt);
            m_messages.show({});
        }
        return;
    }

    const std::optional<QString> resolved = resolveSelectionAfterReload(
        conversation.selectedThreadID.get() ? conversation.selectedThreadID.get() : snapshot, liveIDs, list);
    m_session.setRefreshing(false);
    m_session.showStatus(u"Loaded %1 thread%2"_s.arg(count).arg(count == 1 ? QString() : u"s"_s));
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
                conversation.selectedThread.set(*match);
            if (sidebar.activeFolderProjectPath.get() != match->projectPath)
                sidebar.activeFolderProjectPath.set(match->projectPath);
        } else {
            m_cache.prefetchThreadMessages(*match, SelectionController::selectionPrefetchWindow, true);
            conversation.selectedThreadID.set(*resolved);
            m_selection.reselectThreadAfterPrefetch(*resolved);
        }
    }

    const auto &active = sidebar.activeFolderProjectPath.get();
    const bool activeListed = active
        && std::ranges::any_of(list, [&](const ClaudeThreadFolder &folder) { return folder.projectPath == *active; });
    if (!activeListed) {
        if (const auto &selected = conversation.selectedThread.get())
            sidebar.activeFolderProjectPath.set(selected->projectPath);
        else
            sidebar.activeFolderProjectPath.set(list.first().projectPath);
    }
    m_selection.warmVisibleThreads(conversation.selectedThreadID.get());
}

std::optional<QString> SessionListLoader::resolveSelectionAfterReload(
    const std::optional<QString> &previousID, const QSet<QString> &listedIDs, const QList<ClaudeThreadFolder> &folders)
{
    if (previousID) {
        const QHash<QString, QString> links = SidebarRules::handoffLinksFromMetadata(m_state.metadata.threadMetadata);
        if (const auto successor = SidebarRules::resolveHandoffSuccessor(*previousID, links, listedIDs)) {
            auto &renderIDs = m_state.conversation.conversationRenderIDByThreadID;
            if (const auto renderID = renderIDs.constFind(*previousID); renderID != renderIDs.constEnd())
                renderIDs.insert(*successor, *renderID);
            return successor;
        }
    }
    if (m_state.conversation.isComposingNewThread.get())
        return std::nullopt;
    if (const auto recent = SidebarRules::mostRecentPrimaryThread(folders))
        return recent->id;
    return std::nullopt;
}
