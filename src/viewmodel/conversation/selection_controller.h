#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "storage/thread_messages_load_result.h"
#include "viewmodel/conversation/message_cache_state.h"

#include <QObject>
#include <QString>

#include <optional>

class RunActivity;
class Messages;
class Session;
class AgentRunStore;
class ComposingContextController;
class MessageCacheController;
class MessageViews;
class Settings;
class ThreadMetadata;
struct Services;
struct WindowOperations;
struct WindowState;

// Opening a thread in the window: the selection, the messages shown at once from the message
// cache, the load of the selected thread (its transcript, those of the threads it continues, then
// its run records) on a worker thread, overtaken loads discarded by a generation counter, and the
// warm-up of the threads the user is likely to open next. GUI thread; reads on workers.
class SelectionController
{
public:
    SelectionController(WindowState &state, RunActivity &activity, Messages &messages, Session &session,
        const Services &services, WindowOperations &operations, Settings &settings, ThreadMetadata &metadata,
        MessageCacheController &cache, MessageViews &views, ComposingContextController &contexts, QObject *window);

    static constexpr qsizetype selectionPrefetchWindow = 140;
    static constexpr qsizetype hoverPrefetchWindow = 96;
    static constexpr int warmupRecentThreads = 5;
    static constexpr int warmupPrefetchCap = 12;

    // Selects a thread (none: nothing, or the chat being composed) and shows its messages.
    void selectThread(const std::optional<QString> &threadID);
    // Reads the thread's transcripts in full on a worker thread and shows them when it is still
    // selected; overtakes any load running.
    void startSelectedThreadLoad(const ClaudeThreadSummary &thread);
    // Prefetches the most recent threads and the selected thread's neighbours, at most 12.
    void warmVisibleThreads(const std::optional<QString> &selectedThreadID);
    // Prefetches one thread's latest messages (chat deck and notch cards).
    void prefetchThread(const QString &threadID, bool includeImagePreviews);
    // After one turn of the event loop, selects the thread if it is still the selected id.
    void reselectThreadAfterPrefetch(const QString &threadID);

    // A read transcript with the run records stored for its session (none for subagent threads)
    // merged into its messages; the merged records come back in `records`. Any thread.
    static QList<ChatMessage> interleaveStoredRunRecords(AgentRunStore *store, const ClaudeThreadSummary &thread,
        const ThreadMessagesLoadResult &result, QList<AgentRunRecord> *records = nullptr);
    // Puts a thread's loaded messages (presentation metadata and pending plan answers applied) into
    // the message cache as its whole history, with what the read left beside them; returns them.
    QList<ChatMessage> cacheLoadedThreadMessages(const ClaudeThreadSummary &thread, const QList<ChatMessage> &loaded,
        std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature);

private:
    enum class Freshness { Stale, NeedsSignatureCheck };
    // Whether a cached thread may be shown without a read, as far as can be told without touching
    // the disk; the transcript's signature is compared off the GUI thread.
    Freshness cachedThreadFreshness(const ClaudeThreadSummary &thread) const;
    void checkCachedThreadFreshness(const ClaudeThreadSummary &thread);
    void finishWithoutLoad();
    void abandonLoad();
    void alignModelToProvider(AIProvider provider);
    void setReadyUnlessRunning();

    struct LoadedPass;
    void applyLoadedPass(quint64 generation, const ClaudeThreadSummary &thread, const LoadedPass &pass, bool final);

    WindowState &m_state;
    RunActivity &m_activity;
    Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    WindowOperations &m_operations;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    MessageCacheController &m_cache;
    MessageViews &m_views;
    ComposingContextController &m_contexts;
    QObject *m_window;
};
