#pragma once

#include "usage/claude_usage_entries.h"

#include <QList>

#include <optional>

// A five-hour session reconstructed from the usage logs: it starts at the full UTC hour of its
// first record and holds the records of the next five hours (none later than five hours after the
// one before). Times are nanoseconds since 1970.
struct ClaudeSessionBlock {
    static constexpr qint64 lengthNs = 18'000LL * 1'000'000'000;

    qint64 startTimeNs = 0;
    qint64 endTimeNs = 0; // start + five hours
    std::optional<qint64> lastEntryTimeNs;
    qint64 costWeightedTokens = 0;

    bool operator==(const ClaudeSessionBlock &) const = default;
};

namespace ClaudeSessionBlocks {

// input + 5 × output + ⌊1.25 × cache writes⌋ + ⌊0.1 × cache reads⌋ (each product truncated toward
// zero on its own). Saturates at the 64-bit range instead of wrapping, since the counts come from
// files the application does not control.
qint64 costWeightedTokens(const ClaudeUsageEntries::Record &record);

// The same instant with minutes, seconds and the fraction cleared, in UTC.
qint64 floorToUTCHour(qint64 timeNs);

// The blocks of entries sorted by time, earliest first (as the reader returns them), in the order
// they were opened. The input is not sorted here. An entry whose four counts are all 0 neither
// opens a block nor joins one.
QList<ClaudeSessionBlock> build(const ClaudeUsageEntries &entries);

} // namespace ClaudeSessionBlocks
