#include "viewmodel/conversation/selection_controller.h"

#include "runs/run_record_merging.h"
#include "runs/thread_folders.h"
#include "runs/thread_timeline.h"
#include "storage/agent_run_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/base/background_release.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/message_views.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QList<ChatMessage> lastMessages(const QList<ChatMessage> &messages, qsizetype count)
{
    return messages.size() > count ? messages.last(count) : messages;
}

// One thread's transcript as the load read it.
struct ReadTranscript {
    ClaudeThreadSummary thread;
    ThreadMessagesLoadResult result;
};

} // namespace

// What one pass of the selected thread's load hands to the GUI thread.
struct SelectionController::LoadedPass {
    QList<ChatMessage> messages;
    std::optional<qint64> cliContextInputTokens;
    std::optional<TranscriptFileSignature> signature;
    QList<AgentRunRecord> runRecords; // the thread's own merged records (final pass)
};

SelectionController::SelectionController(WindowState &state, RunActivity &activity, Messages &messages,
    Session &session, const Services &services, WindowOperations &operations, Settings &settings,
    ThreadMetadata &metadata, MessageCacheController &cache, MessageViews &views, ComposingContextController &contexts,
    QObject *window)
    : m_state(state)
    , m_activity(activity)
    , m_messages(messages)
    , m_session(session)
    , m_services(services)
    , m_operations(operations)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_cache(cache)
    , m_views(views)
    , m_contexts(contexts)
    , m_window(window)
{
    // The model and effort follow the thread on screen: a thread shown again brings back its own,
    // and a change while it is shown is remembered for it.
    m_state.conversation.selectedThreadID.addObserver([this](const std::optional<QString> &previous) {
        if (m_state.conversation.selectedThreadID.get() != previous)
            m_settings.applyThreadModelSettings(m_state.conversation.selectedThreadID.get().value_or(QString()));
    });
    const auto record = [this] {
        m_settings.recordThreadModelSettings(m_state.conversation.selectedThreadID.get().value_or(QString()));
    };
    m_settings.state().selectedModelID.addObserver([record](const QString &) { record(); });
    m_settings.state().selectedEffort.addObserver([record](ClaudeEffort) { record(); });
}

void SelectionController::abandonLoad()
{
    ConversationState &conversation = m_state.conversation;
    conversation.selectedThreadLoadTask.cancel();
    conversation.selectedThreadLoadTask = {};
    ++conversation.selectedThreadLoadGeneration;
}

void SelectionController::setReadyUnlessRunning()
{
    if (m_state.activity.activeThreadIDs.get().isEmpty() && m_state.activity.pendingRunByComposingContext.isEmpty())
        m_session.showStatus(u"Ready"_s);
}

void SelectionController::alignModelToProvider(AIProvider provider)
{
    if (providerForModelID(m_settings.selectedModelOption().id) == provider)
        return;
    for (const ClaudeModelOption &option : m_state.preferences.availableModels.get()) {
        if (providerForModelID(option.id) == provider) {
            m_settings.selectModel(option.id);
            return;
        }
    }
}

void SelectionController::selectThread(const std::optional<QString> &threadID)
{
    WindowOperations::call(m_operations.syncPeerRunObservations);
    ConversationState &conversation = m_state.conversation;
    const std::optional<QString> previousID = conversation.selectedThreadID.get();

    if (threadID != previousID || conversation.isComposingNewThread.get()) {
        std::optional<QUuid> leftRun;
        if (previousID) {
            leftRun = m_views.runIDForThread(*previousID);
        } else if (const auto &context = conversation.activeComposingContextID.get()) {
            if (const auto run = m_state.activity.pendingRunByComposingContext.constFind(*context);
                run != m_state.activity.pendingRunByComposingContext.constEnd())
                leftRun = *run;
        }
        if (leftRun)
            WindowOperations::call(m_operations.scheduleAgentRunPersistence, *leftRun, true);
    }
    if (conversation.deferredThreadSend && (!threadID || *threadID != conversation.deferredThreadSend->targetThreadID))
        conversation.deferredThreadSend.reset();
    if (threadID != previousID)
        conversation.selectedThreadID.set(threadID);

    if (!threadID) {
        abandonLoad();
        conversation.loadingThreadID.set(std::nullopt);
        conversation.cliContextInputTokens.set(std::nullopt);
        conversation.selectedThread.set(std::nullopt);
        const auto &context = conversation.activeComposingContextID.get();
        if (conversation.isComposingNewThread.get() && context)
            m_messages.show(conversation.composingMessagesByContext.value(*context));
        else
            m_messages.show({});
        WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
        m_contexts.restoreComposerDraft();
        return;
    }

    m_activity.markSeen(*threadID);
    const std::optional<ClaudeThreadSummary> previous = conversation.selectedThread.get();
    if (!previous || previous->id != *threadID)
        WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
    const std::optional<ClaudeThreadSummary> found = m_views.threadSummaryForID(*threadID);
    if (!found) {
        abandonLoad();
        conversation.loadingThreadID.set(std::nullopt);
        conversation.cliContextInputTokens.set(std::nullopt);
        conversation.selectedThread.set(std::nullopt);
        m_messages.show({});
        WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
        return;
    }
    const ClaudeThreadSummary thread = *found;

    conversation.isComposingNewThread.set(false);
    conversation.activeComposingContextID.set(std::nullopt);
    if (conversation.selectedThreadID.get() != thread.id)
        conversation.selectedThreadID.set(thread.id);
    conversation.selectedThread.set(thread);
    m_state.sidebar.activeFolderProjectPath.set(thread.projectPath);
    conversation.loadingThreadID.set(thread.id);
    alignModelToProvider(thread.provider);

    MessageCacheState &cache = m_state.messageCache;
    if (previous && previous->id == thread.id) {
        m_cache.prefetchImageAttachmentPreviews(m_messages.list());
    } else if (cache.cachedMessagesByThreadID.value(thread.id).isEmpty()) {
        m_messages.show({});
        conversation.cliContextInputTokens.set(std::nullopt);
        m_cache.prefetchThreadMessages(thread, selectionPrefetchWindow, true);
    } else {
        const QList<ChatMessage> cached
            = m_metadata.applyMessagePresentationMetadata(cache.cachedMessagesByThreadID.value(thread.id), thread.id);
        cache.cachedMessagesByThreadID.insert(thread.id, cached);
        // The latest messages at once; all of them once the transcript is known to be unchanged.
        const QList<ChatMessage> shown = m_views.overlayInFlightRunMessages(
            lastMessages(cached, MessageCacheController::quickDisplayWindow), thread.id);
        m_messages.show(shown);
        const auto tokens = cache.cachedCLIContextInputTokensByThreadID.constFind(thread.id);
        conversation.cliContextInputTokens.set(
            tokens == cache.cachedCLIContextInputTokensByThreadID.constEnd() ? std::nullopt : std::optional(*tokens));
        m_cache.prefetchImageAttachmentPreviews(shown);
        if (cachedThreadFreshness(thread) == Freshness::NeedsSignatureCheck) {
            m_contexts.restoreComposerDraft();
            checkCachedThreadFreshness(thread);
            warmVisibleThreads(thread.id);
            return;
        }
    }
    m_contexts.restoreComposerDraft();
    startSelectedThreadLoad(thread);
    warmVisibleThreads(thread.id);
}

SelectionController::Freshness SelectionController::cachedThreadFreshness(const ClaudeThreadSummary &thread) const
{
    const MessageCacheState &cache = m_state.messageCache;
    if (thread.kind == ClaudeThreadKind::Subagent || cache.cachedMessagesByThreadID.value(thread.id).isEmpty()
        || !cache.cachedFullThreadHydrationByThreadID.value(thread.id, false) || m_views.runIDForThread(thread.id)
        || !cache.cachedTranscriptSignatureByThreadID.contains(thread.id))
        return Freshness::Stale;
    return Freshness::NeedsSignatureCheck;
}

void SelectionController::checkCachedThreadFreshness(const ClaudeThreadSummary &thread)
{
    // Any load running is overtaken; this check holds the current generation meanwhile.
    abandonLoad();
    const quint64 generation = m_state.conversation.selectedThreadLoadGeneration;
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        m_window, [transcripts, path = thread.transcriptPath] { return transcripts->transcriptSignature(path); },
        [this, thread, generation](std::optional<TranscriptFileSignature> signature) {
            ConversationState &conversation = m_state.conversation;
            if (conversation.selectedThreadLoadGeneration != generation
                || conversation.selectedThreadID.get() != thread.id)
                return;
            const MessageCacheState &cache = m_state.messageCache;
            const auto stored = cache.cachedTranscriptSignatureByThreadID.constFind(thread.id);
            const bool fresh = signature && stored != cache.cachedTranscriptSignatureByThreadID.constEnd()
                && *stored == *signature && cachedThreadFreshness(thread) == Freshness::NeedsSignatureCheck;
            if (!fresh) {
                startSelectedThreadLoad(thread);
                return;
            }
            m_messages.show(
                m_views.overlayInFlightRunMessages(cache.cachedMessagesByThreadID.value(thread.id), thread.id));
            finishWithoutLoad();
        });
}

void SelectionController::finishWithoutLoad()
{
    abandonLoad();
    m_state.conversation.loadingThreadID.set(std::nullopt);
    setReadyUnlessRunning();
}

void SelectionController::startSelectedThreadLoad(const ClaudeThreadSummary &thread)
{
    ConversationState &conversation = m_state.conversation;
    conversation.selectedThreadLoadTask.cancel();
    const quint64 generation = ++conversation.selectedThreadLoadGeneration;
    m_session.showStatus(u"Loading thread..."_s);
    conversation.loadingThreadID.set(thread.id);
    QList<ClaudeThreadSummary> predecessors = m_views.predecessorThreadSummaries(thread);
    std::ranges::reverse(predecessors); // read oldest first
    const TaskHandle task = TaskHandle::start();
    conversation.selectedThreadLoadTask = task;
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    std::shared_ptr<AgentRunStore> store = m_services.agentRunStore;
    const auto options = ClaudeStorageService::ThreadMessageLoadOptions::complete();

    struct Read {
        QList<ReadTranscript> predecessors;
        ReadTranscript own;
        std::optional<TranscriptFileSignature> signature;
    };
    BackgroundJob::run(
        m_window,
        [transcripts, thread, predecessors, options, task] {
            auto read = std::make_shared<Read>();
            if (task.isCancelled())
                return read;
            read->signature = transcripts->transcriptSignature(thread.transcriptPath);
            for (const ClaudeThreadSummary &predecessor : predecessors)
                read->predecessors.append({ predecessor, transcripts->loadThreadMessages(predecessor, options) });
            read->own = { thread, transcripts->loadThreadMessages(thread, options) };
            return read;
        },
        [this, thread, generation, task, store](std::shared_ptr<Read> read) {
            if (task.isCancelled())
                return;
            LoadedPass first;
            for (const ReadTranscript &predecessor : std::as_const(read->predecessors))
                first.messages.append(predecessor.result.messages);
            if (first.messages.isEmpty())
                first.messages = read->own.result.messages; // shared, not copied message by message
            else
                first.messages.append(read->own.result.messages);
            first.cliContextInputTokens = read->own.result.cliContextInputTokens;
            first.signature = read->signature;
            applyLoadedPass(generation, thread, first, false);

            BackgroundJob::run(
                m_window,
                [read, store, task] {
                    auto hydrated = std::make_shared<LoadedPass>();
                    const auto interleaved = [&](const ReadTranscript &transcript) {
                        QList<AgentRunRecord> merged;
                        hydrated->messages.append(
                            interleaveStoredRunRecords(store.get(), transcript.thread, transcript.result, &merged));
                        return merged;
                    };
                    for (const ReadTranscript &predecessor : std::as_const(read->predecessors)) {
                        if (task.isCancelled())
                            return hydrated;
                        interleaved(predecessor);
                    }
                    if (!task.isCancelled())
                        hydrated->runRecords = interleaved(read->own);
                    hydrated->cliContextInputTokens = read->own.result.cliContextInputTokens;
                    hydrated->signature = read->signature;
                    return hydrated;
                },
                [this, thread, generation, task](std::shared_ptr<LoadedPass> hydrated) {
                    if (task.isCancelled())
                        return;
                    applyLoadedPass(generation, thread, *hydrated, true);
                    BackgroundRelease::release(std::move(hydrated->messages));
                    ConversationState &conversation = m_state.conversation;
                    if (conversation.selectedThreadLoadGeneration != generation)
                        return;
                    TaskHandle(task).finish();
                    conversation.selectedThreadLoadTask = {};
                    WindowOperations::call(m_operations.performDeferredThreadSend, thread.id);
                });
        });
}

void SelectionController::applyLoadedPass(
    quint64 generation, const ClaudeThreadSummary &thread, const LoadedPass &pass, bool final)
{
    ConversationState &conversation = m_state.conversation;
    if (conversation.selectedThreadLoadGeneration != generation)
        return;
    const QList<ChatMessage> messages
        = cacheLoadedThreadMessages(thread, pass.messages, pass.cliContextInputTokens, pass.signature);
    if (final)
        WindowOperations::call(m_operations.hydrateSnapshotDiffs, pass.runRecords, thread.projectPath);

    if (conversation.selectedThreadID.get() != thread.id) {
        if (conversation.loadingThreadID.get() == thread.id)
            conversation.loadingThreadID.set(std::nullopt);
        return;
    }
    // The list shown so far is held here so that, when this was its last owner, it is freed off
    // the GUI thread.
    QList<ChatMessage> replaced = m_messages.list();
    m_messages.show(messages);
    BackgroundRelease::release(std::move(replaced));
    if (const std::optional<QUuid> runID = m_views.runIDForThread(thread.id)) {
        if (m_operations.reconcileLoadedRunMessages)
            m_operations.reconcileLoadedRunMessages(*runID, thread.id);
        else
            m_messages.show(m_views.applyActiveRunRecordToMessages(m_messages.list(), *runID));
    }
    if (final)
        WindowOperations::call(m_operations.reconcilePendingPermissionRequests);
    conversation.cliContextInputTokens.set(pass.cliContextInputTokens);
    if (conversation.loadingThreadID.get() == thread.id || final)
        conversation.loadingThreadID.set(std::nullopt);
    if (final) {
        WindowOperations::call(m_operations.refreshGitState);
        setReadyUnlessRunning();
    }
}

QList<ChatMessage> SelectionController::interleaveStoredRunRecords(AgentRunStore *store,
    const ClaudeThreadSummary &thread, const ThreadMessagesLoadResult &result, QList<AgentRunRecord> *records)
{
    QList<AgentRunRecord> stored;
    if (store && thread.kind == ClaudeThreadKind::Primary && AgentRunStore::isValidKey(thread.sessionID))
        stored = store->loadRuns(thread.sessionID).result();
    QList<AgentRunRecord> merged = RunRecordMerging::mergeRunRecords(stored, result.transcriptRunRecords);
    QList<ChatMessage> messages = ThreadTimeline::interleaveAgentRunMessages(result.messages, merged, thread.sessionID);
    if (records)
        *records = std::move(merged);
    return messages;
}

QList<ChatMessage> SelectionController::cacheLoadedThreadMessages(const ClaudeThreadSummary &thread,
    const QList<ChatMessage> &loaded, std::optional<qint64> cliContextInputTokens,
    const std::optional<TranscriptFileSignature> &signature)
{
    QList<ChatMessage> messages = m_metadata.applyMessagePresentationMetadata(loaded, thread.id);
    messages = m_cache.mergeOptimisticPlanInputMessages(
        messages, PendingPermissionTarget{ PendingPermissionTarget::Thread{ thread.id } });
    QList<ChatMessage> replaced = m_state.messageCache.cachedMessagesByThreadID.value(thread.id);
    m_state.messageCache.cachedMessagesByThreadID.insert(thread.id, messages);
    BackgroundRelease::release(std::move(replaced));
    m_cache.touchCachedThread(thread.id);
    m_cache.trimThreadMessageCache();
    m_cache.storeReadDetails(thread.id, cliContextInputTokens, signature, true);
    m_cache.prefetchImageAttachmentPreviews(messages);
    return messages;
}

void SelectionController::warmVisibleThreads(const std::optional<QString> &selectedThreadID)
{
    const QList<ClaudeThreadFolder> &folders = m_state.sidebar.folders.get();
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

void SelectionController::prefetchThread(const QString &threadID, bool includeImagePreviews)
{
    if (threadID.isEmpty() || threadID == m_state.conversation.selectedThreadID.get())
        return;
    const QList<ChatMessage> cached = m_state.messageCache.cachedMessagesByThreadID.value(threadID);
    if (!cached.isEmpty()) {
        if (includeImagePreviews)
            m_cache.prefetchImageAttachmentPreviews(cached);
        return;
    }
    if (const auto thread = m_views.threadSummaryForID(threadID))
        m_cache.prefetchThreadMessages(*thread, hoverPrefetchWindow, includeImagePreviews);
}

void SelectionController::reselectThreadAfterPrefetch(const QString &threadID)
{
    m_services.clock->singleShot(std::chrono::milliseconds(0), m_window, [this, threadID] {
        if (m_state.conversation.selectedThreadID.get() == threadID)
            selectThread(threadID);
    });
}
