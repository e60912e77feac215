#include "messages/text_metrics.h"

#include "model/shared_cache.h"

#include <algorithm>

namespace {

// Costs are UTF-16 code units of the measured text, at least 1 per entry.
SharedCache<QString, qsizetype> &lengthCache()
{
    static SharedCache<QString, qsizetype> cache(1500, 25'165'824);
    return cache;
}

SharedCache<QString, qsizetype> &tokenEstimateCache()
{
    static SharedCache<QString, qsizetype> cache(1200, 20'971'520);
    return cache;
}

qsizetype wordCount(const QString &text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool white = c.isSpace();
        if (!white && !inWord)
            ++words;
        inWord = !white;
    }
    return words;
}

} // namespace

namespace TextMetrics {

qsizetype cachedUTF16Length(const QString &text)
{
    if (const auto cached = lengthCache().value(text))
        return *cached;
    const qsizetype length = text.size();
    lengthCache().insert(text, length, std::max<qsizetype>(length, 1));
    return length;
}

qsizetype cachedTokenEstimate(const QString &text)
{
    if (const auto cached = tokenEstimateCache().value(text))
        return *cached;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        tokenEstimateCache().insert(text, 0, 1);
        return 0;
    }
    const qsizetype length = cachedUTF16Length(trimmed);
    const qsizetype estimate = std::max((length + 3) / 4, wordCount(trimmed));
    tokenEstimateCache().insert(text, estimate, std::max<qsizetype>(length, 1));
    return estimate;
}

qsizetype lengthCacheCount()
{
    return lengthCache().count();
}

qsizetype tokenEstimateCacheCount()
{
    return tokenEstimateCache().count();
}

} // namespace TextMetrics
