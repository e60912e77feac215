#include "usage/claude_session_blocks.h"

#include "usage/detail/saturating.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint64 hourNs = 3'600LL * 1'000'000'000;

// A double truncated toward zero, within the 64-bit range.
qint64 truncated(double value)
{
    if (!(value < 9223372036854775808.0))
        return std::numeric_limits<qint64>::max();
    if (!(value > -9223372036854775808.0))
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace

namespace ClaudeSessionBlocks {

qint64 costWeightedTokens(const ClaudeUsageEntries::Record &record)
{
    qint64 sum = saturatingAdd(record.inputTokens, saturatingMultiply(record.outputTokens, 5));
    sum = saturatingAdd(sum, truncated(double(record.cacheCreationTokens) * 1.25));
    return saturatingAdd(sum, truncated(double(record.cacheReadTokens) * 0.1));
}

qint64 floorToUTCHour(qint64 timeNs)
{
    const qint64 remainder = timeNs % hourNs;
    return timeNs - (remainder < 0 ? remainder + hourNs : remainder);
}

QList<ClaudeSessionBlock> build(const ClaudeUsageEntries &entries)
{
    QList<ClaudeSessionBlock> blocks;
    std::optional<ClaudeSessionBlock> open;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ClaudeUsageEntries::Record &record = entries.record(i);
        // A record without tokens is no work of the model: an API error the CLI writes under the
        // "<synthetic>" model, a line that carries a tool's result and no usage of its own.
        if (record.totalTokens() == 0)
            continue;
        const qint64 weighted = costWeightedTokens(record);
        if (open) {
            const bool pastEnd = record.timestampNs >= open->endTimeNs;
            const bool longGap = open->lastEntryTimeNs
                && record.timestampNs >= saturatingAdd(*open->lastEntryTimeNs, ClaudeSessionBlock::lengthNs);
            if (!pastEnd && !longGap) {
                open->lastEntryTimeNs = record.timestampNs;
                open->costWeightedTokens = saturatingAdd(open->costWeightedTokens, weighted);
                continue;
            }
            blocks.append(*open);
        }
        const qint64 start = floorToUTCHour(record.timestampNs);
        open = ClaudeSessionBlock{ start, saturatingAdd(start, ClaudeSessionBlock::lengthNs), record.timestampNs,
            weighted };
    }
    if (open)
        blocks.append(*open);
    return blocks;
}

} // namespace ClaudeSessionBlocks
