#pragma once

#include "model/shared_cache.h"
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

// Whether `newer` is a later state of the conversation that `older` drew (the same cache identity):
// it holds more messages, or the same ones with its last message further on (its text, its run, its
// plan). Such an older document is never asked for again, as a conversation's messages only move
// on; one that differs only in how it is drawn (paddings, width, entrance) may be.
bool supersedes(const HTMLCacheKey &newer, const HTMLCacheKey &older);

// Keeps the document, and lets go of the documents it supersedes: each holds the whole thread as it
// was, so a thread that takes turn after turn would otherwise fill the budget with its past.
void store(const HTMLCacheKey &key, std::shared_ptr<const TranscriptDocument::Built> document);

} // namespace DocumentCache
