#include "runs/file_reads.h"
#include "storage/thread_message_loader.h"
#include "storage/thread_summary_cache.h"
#include "viewmodel/services/production_ports.h"

namespace {

class ProductionTranscriptStorage final : public TranscriptStoragePort
{
public:
    QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &modifiedSince) override
    {
        return ClaudeStorageService::loadCachedThreadSummaries(modifiedSince);
    }

    QList<ClaudeThreadFolder> loadThreadSummaries(const std::optional<QDateTime> &modifiedSince,
        const ClaudeStorageService::ThreadListProgress &onProgress) override
    {
        return ClaudeStorageService::loadThreadSummaries(modifiedSince, onProgress);
    }

    ThreadMessagesLoadResult loadThreadMessages(
        const ClaudeThreadSummary &thread, const ClaudeStorageService::ThreadMessageLoadOptions &options) override
    {
        return ClaudeStorageService::loadThreadMessages(thread, options);
    }

    std::optional<TranscriptFileSignature> transcriptSignature(const QString &path) override
    {
        const auto attributes = FileReads::fileSizeAndModificationTime(path);
        if (!attributes)
            return std::nullopt;
        return TranscriptFileSignature{ attributes->size, attributes->modificationTime };
    }
};

} // namespace

std::shared_ptr<TranscriptStoragePort> ProductionPorts::transcriptStorage()
{
    return std::make_shared<ProductionTranscriptStorage>();
}
