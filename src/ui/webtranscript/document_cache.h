#pragma once

#include "platform/shared_cache.h"
#include "ui/webtranscript/render_keys.h"
#include "ui/webtranscript/transcript_document.h"

#include <memory>

// The built page documents of the whole process, shared by every transcript view (all windows, the
// previews), so a render that repeats an earlier key loads at once: at most 24 documents within a
// byte budget, the least recently used going first.
namespace DocumentCache {

inline constexpr qsizetype maximumEntries = 24;
inline constexpr qsizetype byteBudget = qsizetype(48) * 1024 * 1024;

using Cache = SharedCache<HTMLCacheKey, std::shared_ptr<const TranscriptDocument::Built>>;

Cache &shared();

} // namespace DocumentCache
