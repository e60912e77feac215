#include "viewmodel/threads/chat_preview_image_catalog.h"

#include "messages/chat_preview_images.h"
#include "viewmodel/services/services.h"

ChatPreviewImageCatalog::ChatPreviewImageCatalog(std::shared_ptr<TranscriptStoragePort> transcripts)
    : m_transcripts(std::move(transcripts))
{ }

QStringList ChatPreviewImageCatalog::latestImagePaths(const QList<ClaudeThreadSummary> &threads, const TaskHandle &task)
{
    const QMutexLocker locker(&m_lock);
    QStringList paths;
    for (const ClaudeThreadSummary &thread : threads) {
        if (task.isCancelled())
            return {};
        const std::optional<TranscriptFileSignature> signature
            = m_transcripts->transcriptSignature(thread.transcriptPath);
        if (const auto cached = m_entries.constFind(thread.transcriptPath);
            signature && cached != m_entries.constEnd() && cached->signature == signature) {
            paths.append(cached->paths);
            continue;
        }
        const ThreadMessagesLoadResult loaded
            = m_transcripts->loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
        if (task.isCancelled())
            return {};
        const QStringList found = ChatPreviewImages::extractMessageImagePaths(loaded.messages, thread.projectPath);
        m_entries.insert(thread.transcriptPath, { signature, found });
        paths.append(found);
    }
    return ChatPreviewImages::uniquedPreservingOrder(paths);
}
