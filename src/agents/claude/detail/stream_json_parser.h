#pragma once

#include "agents/claude/detail/attempt_capture.h"
#include "agents/claude/streaming_event.h"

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

// Turns one standard-output line of a `claude` child into zero or more events, in order, and
// keeps what the attempt needs after the child has ended in `capture`. Called on the standard-
// output reader thread; `onEvent` is called with no lock held. A repeated authentication
// rejection during API retries stops the child registered under `runID`.
void parseStreamLine(const QString &line, StreamOutputMode outputMode, const EventHandler &onEvent,
    AttemptCapture &capture, const QUuid &runID);

// One standard-error line: kept in the capture's error output and shown as a stderrLine event
// (or the background-work notice). Called on the standard-error reader thread.
void handleStderrLine(const QString &line, AttemptCapture &capture, const EventHandler &onEvent);

// "background task", "3 background agents", ...
QString backgroundWorkPhrase(int count, bool allAgents);
// What finished while the top-level turn was over; nothing when nothing did.
std::optional<QString> finishedBackgroundWorkSummary(const QList<BackgroundTask> &tasks);

} // namespace ClaudeCLIService
