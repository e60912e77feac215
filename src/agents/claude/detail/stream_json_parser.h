#pragma once

#include "agents/claude/detail/attempt_capture.h"
#include "agents/claude/streaming_event.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ClaudeCLIService {

using EventHandler = std::function<void(const StreamingEvent &event)>;

// How an attempt was started: text output, or stream-json with or without partial messages. Only
// text output changes how lines are read.
enum class StreamOutputMode { Text, StreamJson, StreamJsonWithPartialMessages };

// Turns one standard-output line of a `claude` child (its UTF-8 bytes) into zero or more events,
// in order, and keeps what the attempt needs after the child has ended in `capture`. A stream-json
// line is parsed from its bytes; only a text-mode line, or one that is not a JSON object, is
// decoded as text. Called on the standard-output reader thread; `onEvent` is called with no lock
// held. A repeated authentication rejection during API retries stops the child registered under
// `runID`.
void parseStreamLine(QByteArrayView line, StreamOutputMode outputMode, const EventHandler &onEvent,
    AttemptCapture &capture, const QUuid &runID);

// One standard-error line (its UTF-8 bytes): kept in the capture's error output and shown as a
// stderrLine event (or the background-work notice). Called on the standard-error reader thread.
void handleStderrLine(QByteArrayView line, AttemptCapture &capture, const EventHandler &onEvent);

// "background task", "3 background agents", ...
QString backgroundWorkPhrase(int count, bool allAgents);
// What finished while the top-level turn was over; nothing when nothing did.
std::optional<QString> finishedBackgroundWorkSummary(const QList<BackgroundTask> &tasks);

} // namespace ClaudeCLIService
