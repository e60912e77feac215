#include "ui/webtranscript/document_cache.h"

namespace DocumentCache {

Cache &shared()
{
    static Cache cache(maximumEntries, byteBudget);
    return cache;
}

bool supersedes(const HTMLCacheKey &newer, const HTMLCacheKey &older)
{
    const RenderKey &n = newer.key;
    const RenderKey &o = older.key;
    if (n.renderCacheIdentity.isEmpty() || o.renderCacheIdentity != n.renderCacheIdentity)
        return false;
    if (o.messagesCount != n.messagesCount)
        return o.messagesCount < n.messagesCount;
    return o.lastMessageID == n.lastMessageID
        && (o.lastMessageTextLength != n.lastMessageTextLength
            || o.lastAssistantResponseTextLength != n.lastAssistantResponseTextLength
            || o.lastMessageRuntimeFingerprint != n.lastMessageRuntimeFingerprint
            || o.lastRunStateFingerprint != n.lastRunStateFingerprint
            || o.spawnedSubagentsFingerprint != n.spawnedSubagentsFingerprint
            || o.planStateFingerprint != n.planStateFingerprint);
}

void store(const HTMLCacheKey &key, std::shared_ptr<const TranscriptDocument::Built> document)
{
    Cache &cache = shared();
    cache.removeIf([&](const HTMLCacheKey &cached) { return supersedes(key, cached); });
    const qsizetype cost = document->byteSize();
    cache.insert(key, std::move(document), cost);
}

} // namespace DocumentCache
