#pragma once

#include "model/chat_message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What the conversation pane hands the transcript page, worked out from the visible messages and
// the view model's run state. Pure; any thread.
namespace WebTranscriptHostValues {

inline constexpr double topPadding = 76; // the floating toolbar's clearance and a margin

// Both ids of every shown run (run id and record id) mapped to whether the run is live; `liveRunIDs`
// holds the run ids the view model reports live.
QHash<QString, bool> runLiveStateByRunID(const QList<ChatMessage> &messages, const QSet<QString> &liveRunIDs);

// The visible messages, followed by a "Thinking" progress row while the conversation works and
// nothing shows the work yet (no progress row, no live run).
QList<ChatMessage> messagesWithThinkingRow(const QList<ChatMessage> &visible, const QString &conversationID,
    bool isConversationWorking, const QHash<QString, bool> &runLiveStateByRunID);

// The record of the first run whose run id or record id is `id`; null when none is shown.
const AgentRunRecord *runRecord(const QList<ChatMessage> &messages, const QString &id);

// The space below the last row: the fixed bottom padding and the composer's inset plus a margin,
// at least 100.
double bottomPadding(double fixedBottomPadding, double bottomInset);

} // namespace WebTranscriptHostValues
