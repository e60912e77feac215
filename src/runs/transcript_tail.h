#pragma once

#include "runs/subagent_transcript_lines.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What the end of an agent transcript says about the agent's turn: whether it has ended, and what
// a subagent is doing and with which model. The tail is read leniently (a line cut in the middle
// of a character, or one bad line, hides nothing else) and never the whole file, so a long
// transcript costs a bounded read. Pure but for the one file read; any thread.
namespace TranscriptTail {

// Bytes read from the end for the turn-end test and for a subagent's snapshot.
inline constexpr qint64 turnEndTailBytes = 131'072;
inline constexpr qint64 snapshotTailBytes = 98'304;

// The stop reason of a transcript record ("message"."stop_reason", else "stop_reason"), trimmed
// and lower-cased; empty when there is none.
QString recordStopReason(const QJsonObject &record);

// Whether the last deciding record of the text ends the turn: an assistant record with the stop
// reason end_turn, or a progress record of a SubagentStop hook. Other records are skipped.
bool textShowsTurnEnd(const QString &text);
// The same for the last 128 KiB of a file; false when it cannot be read.
bool fileShowsTurnEnd(const QString &path);

// A subagent's activity, completion and model from its transcript's text, walking back from the
// last line; "Thinking" when no line tells.
SubagentTranscriptSnapshot subagentSnapshotFromText(const QString &text);
// The same for the last 96 KiB of a file; nothing when it cannot be read or is empty.
std::optional<SubagentTranscriptSnapshot> subagentSnapshotOfFile(const QString &path);

} // namespace TranscriptTail
