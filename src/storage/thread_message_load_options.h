#pragma once

#include <QtGlobal>

#include <optional>

namespace ClaudeStorageService {

// How much of a thread's transcript loadThreadMessages reads and keeps.
struct ThreadMessageLoadOptions {
    qsizetype readChunkBytes = 524288; // bytes asked of the file per read
    // Only the last this many bytes are read (never negative); absent: the whole file.
    std::optional<qint64> tailWindowBytes;
    // The history window: the most messages kept; when full, the oldest messageTrimBatch messages
    // are dropped before the next one is added. Absent: no limit.
    std::optional<qsizetype> messageLimit;
    qsizetype messageTrimBatch = 0;
    // A notice of the messages held back goes first (Claude transcripts only).
    bool includesHistoryNotice = false;

    bool operator==(const ThreadMessageLoadOptions &) const = default;

    // Reloads of the selected thread and of a thread whose transcript changes during and after a
    // run: the last 4 MiB, at most 1600 messages, with the notice.
    static ThreadMessageLoadOptions liveReload();
    // Everything, without a notice.
    static ThreadMessageLoadOptions complete();
    // About the latest requestedCount messages (clamped to 24...480) from the last 768 KiB.
    static ThreadMessageLoadOptions latestMessages(qsizetype requestedCount);
};

} // namespace ClaudeStorageService
