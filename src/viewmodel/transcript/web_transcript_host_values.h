#pragma once

#include "model/chat_message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What the conversation pane hands the transcript page, worked out from the visible messages and
// the view model's run state. Pure; any thread.
namespace WebTranscriptHostValues {

// The clearance of the window's toolbar and of the workspace's diff toggle below it (whose bottom
// is 84 points down), and a margin: the first message never starts under them.
inline constexpr double topPadding = 92;

// Both ids of every shown run (run id and record id) mapped to whether the run is live; `liveRunIDs`
// holds the run ids the view model reports live.
QHash<QString, bool> runLiveStateByRunID(const QList<ChatMessage> &messages, const QSet<QString> &liveRunIDs);

// The visible messages, followed by a "Thinking" progress row with the id `thinkingRowID` while the
// conversation works and nothing shows the work yet (no progress row, no live run).
QList<ChatMessage> messagesWithThinkingRow(const QList<ChatMessage> &visible, const QString &thinkingRowID,
    bool isConversationWorking, const QHash<QString, bool> &runLiveStateByRunID);

// The thinking row's id in the conversation pane: "web-thinking-<conversation id>".
QString paneThinkingRowID(const QString &conversationID);

// The record of the first run whose run id or record id is `id`; null when none is shown.
const AgentRunRecord *runRecord(const QList<ChatMessage> &messages, const QString &id);

// The space below the last row: the fixed bottom padding and the composer's inset plus a margin,
// at least 100.
double bottomPadding(double fixedBottomPadding, double bottomInset);

} // namespace WebTranscriptHostValues
