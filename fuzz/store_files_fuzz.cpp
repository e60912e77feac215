// Our own store files as they are read back: the thread-summary cache, thread metadata and the
// agent-run store.

#include "fuzz_support.h"
#include "storage/agent_run_store.h"
#include "storage/thread_metadata_file.h"
#include "storage/thread_summary_cache.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (const auto cache = ClaudeStorageService::decodeThreadSummaryCache(bytes)) {
        // Whatever was read must write and read back.
        const auto again
            = ClaudeStorageService::decodeThreadSummaryCache(ClaudeStorageService::encodeThreadSummaryCache(*cache));
        if (!again || again->size() != cache->size())
            __builtin_trap();
    }

    ThreadMetadataFile::load(FuzzSupport::writeFreshFile(u"thread-metadata.json"_s, bytes));

    const QString runs = FuzzSupport::writeFreshFile(u"agent-runs/S1.json"_s, bytes);
    AgentRunStore store(runs.chopped(8));
    store.loadRuns(u"S1"_s).waitForFinished();
    return 0;
}
