#include "viewmodel/conversation/selection_controller.h"

#include "runs/run_record_merging.h"
#include "storage/agent_run_store.h"
#include "threads/thread_timeline.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/base/background_release.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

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
    ThreadMetadata::Presented presented;
    std::optional<qint64> cliContextInputTokens;
    std::optional<TranscriptFileSignature> signature;
    QList<AgentRunRecord> runRecords; // the thread's own merged records (final pass)
};

SelectionController::SelectionController(Conversation &owner, ConversationState &conversation, MessageCacheState &cache,
    const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata, RunActivity &activity,
    Messages &messages, MessageCacheController &messageCache, ComposingContextController &contexts)
    : m_owner(owner)
    , m_conversation(conversation)
    , m_cacheState(cache)
    , m_services(services)
    , m_session(session)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_activity(activity)
    , m_messages(messages)
    , m_cache(messageCache)
    , m_contexts(contexts)
{
    // The model and effort follow the thread on screen: a thread shown again brings back its own,
    // and a change while it is shown is remembered for it.
    m_conversation.selectedThreadID.addObserver([this](const std::optional<QString> &previous) {
        if (m_conversation.selectedThreadID.get() != previous) {
            m_settings.forgetModelChoice();
            m_settings.applyThreadModelSettings(m_conversation.selectedThreadID.get().value_or(QString()));
        }
    });
    const auto record
        = [this] { m_settings.recordThreadModelSettings(m_conversation.selectedThreadID.get().value_or(QString())); };
    m_settings.state().selectedModelID.addObserver([record](const QString &) { record(); });
    m_settings.state().selectedEffort.addObserver([record](ClaudeEffort) { record(); });
}

void SelectionController::abandonLoad()
{
    m_conversation.selectedThreadLoadTask.cancel();
    m_conversation.selectedThreadLoadTask = {};
    ++m_conversation.selectedThreadLoadGeneration;
}

void SelectionController::setReadyUnlessRunning()
{
    // A thread that another window runs is not ready here either: what it does is told as it goes.
    const std::optional<QString> &shown = m_conversation.selectedThreadID.get();
    if (!m_activity.hasRunsAtWork() && !(shown && m_activity.runsElsewhere(*shown)))
        m_session.showStatus(u"Ready"_s);
}

void SelectionController::alignModelToProvider(AIProvider provider)
{
    if (providerForModelID(m_settings.selectedModelOption().id) == provider)
        return;
    for (const ClaudeModelOption &option : m_settings.state().availableModels.get()) {
        if (providerForModelID(option.id) == provider) {
            m_settings.selectModel(option.id);
            return;
        }
    }
}

void SelectionController::selectThread(const std::optional<QString> &threadID,
    const std::optional<ClaudeThreadSummary> &listed, const QList<ClaudeThreadSummary> &predecessors)
{
    Q_EMIT m_owner.selecting();
    ConversationState &conversation = m_conversation;
    const std::optional<QString> previousID = conversation.selectedThreadID.get();

    if (threadID != previousID || conversation.isComposingNewThread.get()) {
        std::optional<QUuid> leftRun;
        if (previousID)
            leftRun = m_activity.runIDForThread(*previousID);
        else if (const auto &context = conversation.activeComposingContextID.get())
            leftRun = m_activity.runOfComposingContext(*context);
        if (leftRun)
            Q_EMIT m_owner.conversationLeft(*leftRun);
    }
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
        Q_EMIT m_owner.shownConversationChanged();
        m_contexts.restoreComposerDraft();
        return;
    }

    m_activity.markSeen(*threadID);
    const std::optional<ClaudeThreadSummary> previous = conversation.selectedThread.get();
    if (!previous || previous->id != *threadID)
        Q_EMIT m_owner.shownConversationChanged();
    if (!listed) {
        abandonLoad();
        conversation.loadingThreadID.set(std::nullopt);
        conversation.cliContextInputTokens.set(std::nullopt);
        conversation.selectedThread.set(std::nullopt);
        m_messages.show({});
        Q_EMIT m_owner.shownConversationChanged();
        return;
    }
    const ClaudeThreadSummary thread = *listed;

    conversation.isComposingNewThread.set(false);
    conversation.activeComposingContextID.set(std::nullopt);
    if (conversation.selectedThreadID.get() != thread.id)
        conversation.selectedThreadID.set(thread.id);
    conversation.selectedThread.set(thread);
    conversation.activeFolderProjectPath.set(thread.projectPath);
    conversation.loadingThreadID.set(thread.id);
    alignModelToProvider(thread.provider);

    const MessageCacheState &cache = m_cacheState;
    if (previous && previous->id == thread.id) {
        m_cache.prefetchImageAttachmentPreviews(m_messages.list());
    } else if (cache.cachedMessagesByThreadID.value(thread.id).isEmpty()) {
        m_messages.show({});
        conversation.cliContextInputTokens.set(std::nullopt);
        m_cache.prefetchThreadMessages(thread, Conversation::selectionPrefetchWindow, true);
    } else {
        const QList<ChatMessage> cached
            = m_metadata.applyMessagePresentationMetadata(cache.cachedMessagesByThreadID.value(thread.id), thread.id);
        m_cacheState.cachedMessagesByThreadID.insert(thread.id, cached);
        // A full read that is likely unchanged is shown whole at once (the check only confirms it);
        // otherwise the latest messages until the load ends.
        const bool mayBeFresh = cachedThreadFreshness(thread) == Freshness::NeedsSignatureCheck;
        m_messages.show(mayBeFresh ? cached : lastMessages(cached, MessageCacheController::quickDisplayWindow));
        Q_EMIT m_owner.threadShown(thread.id);
        const auto tokens = cache.cachedCLIContextInputTokensByThreadID.constFind(thread.id);
        conversation.cliContextInputTokens.set(
            tokens == cache.cachedCLIContextInputTokensByThreadID.constEnd() ? std::nullopt : std::optional(*tokens));
        m_cache.prefetchImageAttachmentPreviews(m_messages.list());
        if (mayBeFresh) {
            m_contexts.restoreComposerDraft();
            checkCachedThreadFreshness(thread, predecessors);
            return;
        }
    }
    m_contexts.restoreComposerDraft();
    startSelectedThreadLoad(thread, predecessors);
}

SelectionController::Freshness SelectionController::cachedThreadFreshness(const ClaudeThreadSummary &thread) const
{
    const MessageCacheState &cache = m_cacheState;
    if (thread.kind == ClaudeThreadKind::Subagent || cache.cachedMessagesByThreadID.value(thread.id).isEmpty()
        || !cache.cachedFullThreadHydrationByThreadID.value(thread.id, false) || m_activity.runIDForThread(thread.id)
        || !cache.cachedTranscriptSignatureByThreadID.contains(thread.id))
        return Freshness::Stale;
    return Freshness::NeedsSignatureCheck;
}

void SelectionController::checkCachedThreadFreshness(
    const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &predecessors)
{
    // Any load running is overtaken; this check holds the current generation meanwhile.
    abandonLoad();
    const quint64 generation = m_conversation.selectedThreadLoadGeneration;
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        &m_owner, [transcripts, path = thread.transcriptPath] { return transcripts->transcriptSignature(path); },
        [this, thread, predecessors, generation](std::optional<TranscriptFileSignature> signature) {
            ConversationState &conversation = m_conversation;
            if (conversation.selectedThreadLoadGeneration != generation
                || conversation.selectedThreadID.get() != thread.id)
                return;
            const MessageCacheState &cache = m_cacheState;
            const auto stored = cache.cachedTranscriptSignatureByThreadID.constFind(thread.id);
            const bool fresh = signature && stored != cache.cachedTranscriptSignatureByThreadID.constEnd()
                && *stored == *signature && cachedThreadFreshness(thread) == Freshness::NeedsSignatureCheck;
            if (!fresh) {
                startSelectedThreadLoad(thread, predecessors);
                return;
            }
            m_messages.show(cache.cachedMessagesByThreadID.value(thread.id));
            Q_EMIT m_owner.threadShown(thread.id);
            finishWithoutLoad();
        });
}

void SelectionController::finishWithoutLoad()
{
    abandonLoad();
    m_conversation.loadingThreadID.set(std::nullopt);
    setReadyUnlessRunning();
}

void SelectionController::startSelectedThreadLoad(
    const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &nearestFirst)
{
    ConversationState &conversation = m_conversation;
    conversation.selectedThreadLoadTask.cancel();
    const quint64 generation = ++conversation.selectedThreadLoadGeneration;
    m_session.showStatus(Conversation::loadingThreadStatus());
    conversation.loadingThreadID.set(thread.id);
    QList<ClaudeThreadSummary> predecessors = nearestFirst;
    std::ranges::reverse(predecessors); // read oldest first
    const TaskHandle task = TaskHandle::start();
    conversation.selectedThreadLoadTask = task;
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    std::shared_ptr<AgentRunStore> store = m_services.agentRunStore;
    const auto options = ClaudeStorageService::ThreadMessageLoadOptions::complete();
    // The labels the messages were sent with are put back on the worker, from a copy of the
    // thread's entry; matches promoted to ids are stored when a pass comes back.
    const ThreadMetadataEntry labels = m_metadata.entry(thread.id);

    struct Read {
        QList<ReadTranscript> predecessors;
        ReadTranscript own;
        std::optional<TranscriptFileSignature> signature;
        LoadedPass first;
    };
    BackgroundJob::run(
        &m_owner,
        [transcripts, thread, predecessors, options, task, labels] {
            auto read = std::make_shared<Read>();
            if (task.isCancelled())
                return read;
            read->signature = transcripts->transcriptSignature(thread.transcriptPath);
            for (const ClaudeThreadSummary &predecessor : predecessors)
                read->predecessors.append({ predecessor, transcripts->loadThreadMessages(predecessor, options) });
            read->own = { thread, transcripts->loadThreadMessages(thread, options) };
            QList<ChatMessage> messages;
            for (const ReadTranscript &predecessor : std::as_const(read->predecessors))
                messages.append(predecessor.result.messages);
            if (messages.isEmpty())
                messages = read->own.result.messages; // shared, not copied message by message
            else
                messages.append(read->own.result.messages);
            read->first.presented = ThreadMetadata::present(messages, labels);
            read->first.cliContextInputTokens = read->own.result.cliContextInputTokens;
            read->first.signature = read->signature;
            return read;
        },
        [this, thread, generation, task, store, labels](std::shared_ptr<Read> read) {
            if (task.isCancelled())
                return;
            applyLoadedPass(generation, thread, read->first, false);

            BackgroundJob::run(
                &m_owner,
                [read, store, task, labels] {
                    auto hydrated = std::make_shared<LoadedPass>();
                    QList<ChatMessage> messages;
                    const auto interleaved = [&](const ReadTranscript &transcript) {
                        QList<AgentRunRecord> merged;
                        messages.append(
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
                    hydrated->presented = ThreadMetadata::present(messages, labels);
                    hydrated->cliContextInputTokens = read->own.result.cliContextInputTokens;
                    hydrated->signature = read->signature;
                    return hydrated;
                },
                [this, thread, generation, task](std::shared_ptr<LoadedPass> hydrated) {
                    if (task.isCancelled())
                        return;
                    applyLoadedPass(generation, thread, *hydrated, true);
                    BackgroundRelease::release(std::move(hydrated->presented.messages));
                    ConversationState &conversation = m_conversation;
                    if (conversation.selectedThreadLoadGeneration != generation)
                        return;
                    TaskHandle(task).finish();
                    conversation.selectedThreadLoadTask = {};
                    if (conversation.selectedThreadID.get() == thread.id)
                        Q_EMIT m_owner.threadLoaded(thread);
                });
        });
}

void SelectionController::applyLoadedPass(
    quint64 generation, const ClaudeThreadSummary &thread, const LoadedPass &pass, bool final)
{
    ConversationState &conversation = m_conversation;
    if (conversation.selectedThreadLoadGeneration != generation)
        return;
    const QList<ChatMessage> messages
        = cacheLoadedThreadMessages(thread, pass.presented, pass.cliContextInputTokens, pass.signature);
    if (final)
        Q_EMIT m_owner.runRecordsLoaded(pass.runRecords, thread.projectPath);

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
    Q_EMIT m_owner.threadShown(thread.id);
    conversation.cliContextInputTokens.set(pass.cliContextInputTokens);
    if (conversation.loadingThreadID.get() == thread.id || final)
        conversation.loadingThreadID.set(std::nullopt);
    if (final) {
        Q_EMIT m_owner.projectContextChanged();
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
    const ThreadMetadata::Presented &loaded, std::optional<qint64> cliContextInputTokens,
    const std::optional<TranscriptFileSignature> &signature)
{
    m_metadata.adoptPromotedLabels(thread.id, loaded.promoted);
    QList<ChatMessage> messages = m_cache.mergeOptimisticPlanInputMessages(
        loaded.messages, PendingPermissionTarget{ PendingPermissionTarget::Thread{ thread.id } });
    QList<ChatMessage> replaced = m_cacheState.cachedMessagesByThreadID.value(thread.id);
    m_cacheState.cachedMessagesByThreadID.insert(thread.id, messages);
    BackgroundRelease::release(std::move(replaced));
    m_cache.touchCachedThread(thread.id);
    m_cache.trimThreadMessageCache();
    m_cache.storeReadDetails(thread.id, cliContextInputTokens, signature, true);
    m_cache.prefetchImageAttachmentPreviews(messages);
    return messages;
}
