#pragma once

// Internal to the storage area: what the Claude and the Codex session summaries gather alike and
// how it becomes the summary's previews, dates and count. Dates are milliseconds since 1970.

#include "model/claude_thread_summary.h"
#include "storage/detail/transcript_scan.h"

#include <QDateTime>

#include <optional>

namespace SessionSummaryFields {

// Dates only move forward in time.
inline void moveForward(std::optional<qint64> &date, std::optional<qint64> candidate)
{
    if (candidate && (!date || *date < *candidate))
        date = candidate;
}

// The latest timestamp of any record, else the file's modification time, else now.
template <class State> qint64 modifiedAt(const State &state, const QString &path)
{
    return state.latestTimestamp.or_else([&] { return TranscriptScan::fileModifiedMsecs(path); })
        .value_or(QDateTime::currentMSecsSinceEpoch());
}

// Fills the previews, dates and message count of a summary from a reading's state (a
// ClaudeSummaryState or a CodexSummaryState).
template <class State> void fill(ClaudeThreadSummary &summary, const State &state, qint64 modifiedAt)
{
    const auto utc = [](qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); };
    summary.preview = state.firstUserText ? Utf8Text(*state.firstUserText) : Utf8Text();
    // The latest user message's preview shares the first one's bytes when it is the same text.
    summary.latestUserPreview = summary.preview;
    if (state.latestUserPreview) {
        Utf8Text latest(*state.latestUserPreview);
        if (!(latest == summary.preview))
            summary.latestUserPreview = std::move(latest);
    }
    summary.latestAssistantPreview = Utf8Text(state.latestAssistantPreview);
    summary.modifiedAt = utc(modifiedAt);
    summary.lastUserMessageAt = utc(state.lastUserMessageAt.value_or(modifiedAt));
    summary.lastMessageAt
        = utc(state.lastMessageAt.or_else([&] { return state.lastUserMessageAt; }).value_or(modifiedAt));
    summary.messageCount = state.messageCount;
}

} // namespace SessionSummaryFields
