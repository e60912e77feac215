#include "ui/webtranscript/document_cache.h"

namespace DocumentCache {

Cache &shared()
{
    static Cache cache(maximumEntries, byteBudget);
    return cache;
}

} // namespace DocumentCache
