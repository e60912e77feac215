#include "viewmodel/conversation/message_cache_controller.h"

#include "model/message_text.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"

namespace {

struct PrefetchResult {
    ThreadMessagesLoadResult loaded; // its messages are taken into `presented`
    ThreadMetadata::Presented presented;
    std::optional<TranscriptFileSignature> signature;
};

} // namespace

MessageCacheController::MessageCacheController(Conversation &owner, ConversationState &conversation,
    MessageCacheState &cache, Messages &messages, const Services &services, ThreadMetadata &metadata)
    : m_owner(owner)
    , m_conversation(conversation)
    , m_cache(cache)
    , m_messages(messages)
    , m_services(services)
    , m_metadata(metadata)
{ }

void MessageCacheController::touchCachedThread(const QString &threadID)
{
    QStringList &order = m_cache.cachedThreadMessageOrder;
    order.removeAll(threadID);
    order.append(threadID);
}

void MessageCacheController::trimThreadMessageCache()
{
    MessageCacheState &cache = m_cache;
    const QString selected = m_conversation.selectedThreadID.get().value_or(QString());
    QStringList &order = cache.cachedThreadMessageOrder;
    // One pass over the order as it stands: a selected thread met on the way goes to the end, so
    // an order holding nothing else cannot keep the loop going.
    bool selectedMet = false;
    qsizetype next = 0;
    while (cache.cachedMessagesByThreadID.size() > cacheBound && next < order.size()) {
        const QString threadID = order.at(next++);
        if (!selected.isEmpty() && threadID == selected) {
            selectedMet = true;
            continue;
        }
        cache.cachedMessagesByThreadID.remove(threadID);
        cache.cachedCLIContextInputTokensByThreadID.remove(threadID);
        cache.cachedTranscriptSignatureByThreadID.remove(threadID);
        cache.cachedFullThreadHydrationByThreadID.remove(threadID);
    }
    order.remove(0, next);
    if (selectedMet) {
        order.removeAll(selected);
        order.append(selected);
    }
}

void MessageCacheController::removeCachedThread(const QString &threadID)
{
    MessageCacheState &cache = m_cache;
    cache.cachedMessagesByThreadID.remove(threadID);
    cache.cachedCLIContextInputTokensByThreadID.remove(threadID);
    cache.cachedTranscriptSignatureByThreadID.remove(threadID);
    cache.cachedFullThreadHydrationByThreadID.remove(threadID);
    cache.cachedThreadMessageOrder.removeAll(threadID);
}

void MessageCacheController::pruneThreadMessageCaches(const QSet<QString> &liveThreadIDs)
{
    MessageCacheState &cache = m_cache;
    const auto prune = [&](auto &map) {
        for (auto it = map.begin(); it != map.end();) {
            if (liveThreadIDs.contains(it.key()))
                ++it;
            else
                it = map.erase(it);
        }
    };
    prune(cache.cachedMessagesByThreadID);
    prune(cache.cachedCLIContextInputTokensByThreadID);
    prune(cache.cachedTranscriptSignatureByThreadID);
    prune(cache.cachedFullThreadHydrationByThreadID);
    cache.cachedThreadMessageOrder.removeIf([&](const QString &id) { return !liveThreadIDs.contains(id); });
}

void MessageCacheController::updateCachedThreadMessages(
    const QString &threadID, const QList<ChatMessage> &messages, bool keepAll)
{
    MessageCacheState &cache = m_cache;
    const bool keep = keepAll || cache.cachedFullThreadHydrationByThreadID.value(threadID, false);
    if (keep || messages.size() <= updateKeptMessages)
        cache.cachedMessagesByThreadID.insert(threadID, messages);
    else
        cache.cachedMessagesByThreadID.insert(threadID, messages.last(updateKeptMessages));
    touchCachedThread(threadID);
    trimThreadMessageCache();
}

void MessageCacheController::storeReadDetails(const QString &threadID, std::optional<qint64> cliContextInputTokens,
    const std::optional<TranscriptFileSignature> &signature, bool fullyHydrated)
{
    MessageCacheState &cache = m_cache;
    if (cliContextInputTokens)
        cache.cachedCLIContextInputTokensByThreadID.insert(threadID, *cliContextInputTokens);
    else
        cache.cachedCLIContextInputTokensByThreadID.remove(threadID);
    if (signature)
        cache.cachedTranscriptSignatureByThreadID.insert(threadID, *signature);
    else
        cache.cachedTranscriptSignatureByThreadID.remove(threadID);
    cache.cachedFullThreadHydrationByThreadID.insert(threadID, fullyHydrated);
}

void MessageCacheController::prefetchThreadMessages(
    const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews)
{
    auto &tasks = m_cache.threadPrefetchTasksByThreadID;
    if (thread.id.isEmpty() || tasks.contains(thread.id))
        return;
    const TaskHandle task = TaskHandle::start();
    tasks.insert(thread.id, task);
    const auto options = ClaudeStorageService::ThreadMessageLoadOptions::latestMessages(window);
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    // The labels the messages were sent with are put back on the worker, from a copy of the
    // thread's entry; matches promoted to ids are stored when the read comes back.
    const ThreadMetadataEntry labels = m_metadata.entry(thread.id);
    BackgroundJob::run(
        &m_owner,
        [transcripts, thread, options, task, labels] {
            PrefetchResult result;
            if (task.isCancelled())
                return result;
            // The signature is taken before the read: a file that grows meanwhile reads as changed.
            result.signature = transcripts->transcriptSignature(thread.transcriptPath);
            result.loaded = transcripts->loadThreadMessages(thread, options);
            result.presented = ThreadMetadata::present(result.loaded.messages, labels);
            result.loaded.messages.clear();
            return result;
        },
        [this, thread, includeImagePreviews, task](PrefetchResult result) mutable {
            auto &tasks = m_cache.threadPrefetchTasksByThreadID;
            if (tasks.value(thread.id) == task)
                tasks.remove(thread.id);
            if (task.isCancelled())
                return;
            TaskHandle(task).finish();
            MessageCacheState &cache = m_cache;
            m_metadata.adoptPromotedLabels(thread.id, result.presented.promoted);
            QList<ChatMessage> messages = mergeOptimisticPlanInputMessages(
                result.presented.messages, PendingPermissionTarget{ PendingPermissionTarget::Thread{ thread.id } });
            if (!cache.cachedFullThreadHydrationByThreadID.value(thread.id, false)) {
                updateCachedThreadMessages(thread.id, messages, false);
                storeReadDetails(thread.id, result.loaded.cliContextInputTokens, result.signature, false);
                Q_EMIT m_owner.threadMessagesPrefetched(thread.id);
            }
            if (includeImagePreviews)
                prefetchImageAttachmentPreviews(messages);

            ConversationState &conversation = m_conversation;
            if (conversation.selectedThreadID.get() == thread.id && conversation.loadingThreadID.get() == thread.id
                && m_messages.list().isEmpty()) {
                const QList<ChatMessage> latest
                    = messages.size() > quickDisplayWindow ? messages.last(quickDisplayWindow) : messages;
                m_messages.show(latest);
                conversation.cliContextInputTokens.set(result.loaded.cliContextInputTokens);
                Q_EMIT m_owner.threadShown(thread.id);
            }
        });
}

QList<ChatMessage> MessageCacheController::mergeOptimisticPlanInputMessages(
    const QList<ChatMessage> &messages, const PendingPermissionTarget &target)
{
    auto &optimisticByTarget = m_conversation.optimisticPlanInputMessagesByTarget;
    const auto found = optimisticByTarget.find(target);
    if (found == optimisticByTarget.end())
        return messages;
    QSet<QString> userTexts;
    for (const ChatMessage &message : messages) {
        if (message.role == ChatMessage::Role::User)
            userTexts.insert(MessageText::normalizedComparisonText(message.text));
    }
    QList<ChatMessage> remaining;
    for (const ChatMessage &optimistic : std::as_const(*found)) {
        if (!userTexts.contains(MessageText::normalizedComparisonText(optimistic.text)))
            remaining.append(optimistic);
    }
    if (remaining.isEmpty()) {
        optimisticByTarget.erase(found);
        return messages;
    }
    *found = remaining;
    return messages + remaining;
}

void MessageCacheController::refreshPresentation(const QString &threadID)
{
    auto &cache = m_cache.cachedMessagesByThreadID;
    if (const auto cached = cache.constFind(threadID); cached != cache.constEnd() && !cached->isEmpty())
        cache.insert(threadID, m_metadata.applyMessagePresentationMetadata(*cached, threadID));
    ConversationState &conversation = m_conversation;
    if (conversation.selectedThreadID.get() == threadID && !m_messages.list().isEmpty())
        m_messages.show(m_metadata.applyMessagePresentationMetadata(m_messages.list(), threadID));
}

void MessageCacheController::prefetchImageAttachmentPreviews(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return;
    ReplyPreviews::prefetchImageAttachmentPreviews(
        messages.size() > previewWarmWindow ? messages.last(previewWarmWindow) : messages, markdownWarmup);
}
