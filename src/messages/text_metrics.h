#pragma once

#include <QString>

// Measurements of message texts that views and the composer ask for again and again, kept in two
// process-wide caches. Safe from any thread; a cached value may be dropped at any time and is then
// computed again.
namespace TextMetrics {

// The text's length in UTF-16 code units.
qsizetype cachedUTF16Length(const QString &text);

// A rough token count: the larger of a quarter of the trimmed text's UTF-16 length (rounded up) and
// its number of words (runs of non-white characters); 0 for a blank text. Cached under the text as
// given, so texts differing only in outer white space are separate entries.
qsizetype cachedTokenEstimate(const QString &text);

// The number of entries each cache holds now, for diagnostics.
qsizetype lengthCacheCount();
qsizetype tokenEstimateCacheCount();

} // namespace TextMetrics
