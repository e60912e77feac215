#pragma once

#include "messages/reply_previews.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/conversation_target.h"
#include "viewmodel/conversation/message_cache_state.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class Conversation;
class Messages;
class ThreadMetadata;
struct ConversationState;
struct Services;

// The messages of threads the window has shown or prefetched, so that switching threads does not
// read their transcripts again: at most 12 threads in least-recently-used order, never evicting
// the selected one. Also the tail prefetch that fills the cache ahead of use. GUI thread; the
// prefetch reads on a worker thread.
class MessageCacheController
{
public:
    MessageCacheController(Conversation &owner, ConversationState &conversation, MessageCacheState &cache,
        Messages &messages, const Services &services, ThreadMetadata &metadata);

    static constexpr qsizetype cacheBound = 12;
    static constexpr qsizetype quickDisplayWindow = 48;
    static constexpr qsizetype previewWarmWindow = 220;
    static constexpr qsizetype updateKeptMessages = 1600;

    // Moves the thread to the recent end of the order.
    void touchCachedThread(const QString &threadID);
    // Evicts the least recently used threads while more than 12 are cached, in one pass over the
    // order: the selected thread moves to the recent end instead, and entries that were stored
    // without entering the order are never evicted.
    void trimThreadMessageCache();
    void removeCachedThread(const QString &threadID);
    // Keeps only the entries of listed threads.
    void pruneThreadMessageCaches(const QSet<QString> &liveThreadIDs);
    // Stores a thread's messages (the last 1,600 unless keepAll or the entry is fully loaded),
    // then touches and trims.
    void updateCachedThreadMessages(const QString &threadID, const QList<ChatMessage> &messages, bool keepAll);

    // What a read of the thread's transcript left beside its messages: the context size, the
    // transcript's signature when read (entries removed when absent), and whether it was whole.
    void storeReadDetails(const QString &threadID, std::optional<qint64> cliContextInputTokens,
        const std::optional<TranscriptFileSignature> &signature, bool fullyHydrated);

    // Reads about the latest `window` messages of the thread (clamped to 24...480, from the last
    // 768 KiB) into the cache unless a full read is cached; one prefetch per thread at a time.
    // While the thread is selected, loading and shown empty, its last 48 messages are shown.
    void prefetchThreadMessages(const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews);

    // Optimistic answers to plan questions that the loaded messages do not hold yet, appended;
    // answers the messages confirm are forgotten.
    QList<ChatMessage> mergeOptimisticPlanInputMessages(
        const QList<ChatMessage> &messages, const PendingPermissionTarget &target);
    // The thread's cached and shown messages take the labels its metadata holds now.
    void refreshPresentation(const QString &threadID);
    // Image previews and markdown of the last 220 messages, warmed ahead of drawing.
    void prefetchImageAttachmentPreviews(const QList<ChatMessage> &messages);

    // The markdown parse cache of the conversation views, once it exists.
    ReplyPreviews::MarkdownWarmup markdownWarmup;

private:
    Conversation &m_owner;
    ConversationState &m_conversation;
    MessageCacheState &m_cache;
    Messages &m_messages;
    const Services &m_services;
    ThreadMetadata &m_metadata;
};
