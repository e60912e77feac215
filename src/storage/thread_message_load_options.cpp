#include "storage/thread_message_load_options.h"

#include <algorithm>

namespace ClaudeStorageService {

ThreadMessageLoadOptions ThreadMessageLoadOptions::liveReload()
{
    return { .readChunkBytes = 262144,
        .tailWindowBytes = 4194304,
        .messageLimit = 1600,
        .messageTrimBatch = 120,
        .includesHistoryNotice = true };
}

ThreadMessageLoadOptions ThreadMessageLoadOptions::complete()
{
    return { .readChunkBytes = 524288,
        .tailWindowBytes = std::nullopt,
        .messageLimit = std::nullopt,
        .messageTrimBatch = 0,
        .includesHistoryNotice = false };
}

ThreadMessageLoadOptions ThreadMessageLoadOptions::latestMessages(qsizetype requestedCount)
{
    const qsizetype limit = std::clamp<qsizetype>(requestedCount, 24, 480);
    const qsizetype batch = limit < 36 ? 12 : limit < 144 ? limit / 3 : 48;
    return { .readChunkBytes = 131072,
        .tailWindowBytes = 786432,
        .messageLimit = limit,
        .messageTrimBatch = batch,
        .includesHistoryNotice = false };
}

} // namespace ClaudeStorageService
