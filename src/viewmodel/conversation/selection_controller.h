#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "storage/thread_messages_load_result.h"
#include "viewmodel/conversation/message_cache_state.h"
#include "viewmodel/metadata/thread_metadata.h"

#include <QObject>
#include <QString>

#include <optional>

class AgentRunStore;
class ComposingContextController;
class Conversation;
class MessageCacheController;
class Messages;
class RunActivity;
class Session;
class Settings;
struct ConversationState;
struct Services;

// Opening a thread in the window: the selection, the messages shown at once from the message
// cache, the load of the selected thread (its transcript, those of the threads it continues, then
// its run records, with their presentation labels applied on the worker thread) on a worker
// thread, overtaken loads discarded by a generation counter, and the model and effort that follow
// the thread on screen. Part of the conversation; GUI thread; reads on workers.
class SelectionController
{
public:
    SelectionController(Conversation &owner, ConversationState &conversation, MessageCacheState &cache,
        const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata, RunActivity &activity,
        Messages &messages, MessageCacheController &messageCache, ComposingContextController &contexts);

    // Selects a thread (none: nothing, or the chat being composed) and shows its messages; the
    // listed summary of the id (none: not listed) and the threads it continues, nearest first.
    void selectThread(const std::optional<QString> &threadID, const std::optional<ClaudeThreadSummary> &listed,
        const QList<ClaudeThreadSummary> &predecessors);
    // Reads the thread's transcripts in full on a worker thread and shows them when it is still
    // selected; overtakes any load running.
    void startSelectedThreadLoad(const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &predecessors);

    // A read transcript with the run records stored for its session (none for subagent threads)
    // merged into its messages; the merged records come back in `records`. Any thread.
    static QList<ChatMessage> interleaveStoredRunRecords(AgentRunStore *store, const ClaudeThreadSummary &thread,
        const ThreadMessagesLoadResult &result, QList<AgentRunRecord> *records = nullptr);

    // Puts a thread's loaded messages (presentation labels applied, pending plan answers merged)
    // into the message cache as its whole history, with what the read left beside them.
    QList<ChatMessage> cacheLoadedThreadMessages(const ClaudeThreadSummary &thread,
        const ThreadMetadata::Presented &loaded, std::optional<qint64> cliContextInputTokens,
        const std::optional<TranscriptFileSignature> &signature);

private:
    enum class Freshness { Stale, NeedsSignatureCheck };
    // Whether a cached thread may be shown without a read, as far as can be told without touching
    // the disk; the transcript's signature is compared off the GUI thread.
    Freshness cachedThreadFreshness(const ClaudeThreadSummary &thread) const;
    void checkCachedThreadFreshness(const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &predecessors);
    void finishWithoutLoad();
    void abandonLoad();
    void alignModelToProvider(AIProvider provider);
    void setReadyUnlessRunning();

    struct LoadedPass;
    void applyLoadedPass(quint64 generation, const ClaudeThreadSummary &thread, const LoadedPass &pass, bool final);

    Conversation &m_owner;
    ConversationState &m_conversation;
    MessageCacheState &m_cacheState;
    const Services &m_services;
    Session &m_session;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    RunActivity &m_activity;
    Messages &m_messages;
    MessageCacheController &m_cache;
    ComposingContextController &m_contexts;
};
