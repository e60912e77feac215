#include "viewmodel/subagents/subagent_conversations.h"

#include "viewmodel/base/background_job.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/threads/threads.h"

#include <memory>

SubagentConversations::SubagentConversations(
    const Threads &threads, const Services &services, ThreadMetadata &metadata, QObject *window)
    : m_threads(threads)
    , m_services(services)
    , m_metadata(metadata)
    , m_window(window)
{ }

void SubagentConversations::load(const QString &threadID, std::function<void(QList<ChatMessage>)> done)
{
    const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID);
    if (!thread || thread->kind != ClaudeThreadKind::Subagent)
        return done({});
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    // Labelled on the worker from a copy of the thread's entry; promoted matches are stored here.
    BackgroundJob::run(
        m_window,
        [transcripts, thread = *thread, labels = m_metadata.entry(threadID)] {
            return ThreadMetadata::present(
                transcripts->loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete())
                    .messages,
                labels);
        },
        [this, threadID, done = std::move(done)](ThreadMetadata::Presented presented) {
            m_metadata.adoptPromotedLabels(threadID, presented.promoted);
            done(std::move(presented.messages));
        });
}
