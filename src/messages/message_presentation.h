#pragma once

#include "model/chat_message.h"
#include "model/chat_message_presentation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The labels a user message was sent with (effort, model label, execution mode), as the thread
// metadata keeps them, and how a message read back from a transcript finds them again.
namespace MessagePresentation {

using Fallback = ChatMessagePresentationFallbackMetadata;

// The matching key of a message or fallback text: runs of white space one blank, trimmed.
QString normalizedText(const QString &text);

// Whether the message carries a label worth recording: an effort, a model label or Gauntlet mode.
bool hasLabels(const ChatMessage &message);

// The message's labels: the effort's raw value, the model label, "gauntlet" or "standard".
ChatMessagePresentationMetadata labelsOf(const ChatMessage &message);

// The message with stored labels: the effort named exactly by its raw value (none otherwise), the
// model label as stored (none when absent), the mode only when it is "standard" or "gauntlet".
ChatMessage withLabels(ChatMessage message, const ChatMessagePresentationMetadata &labels);

// Positions of the fallbacks by normalized text, ascending; empty texts are left out.
QHash<QString, QList<int>> indexFallbacks(const QList<Fallback> &fallbacks);

// The fallback a user message takes: among the unused ones with its normalized text, the one
// whose time is nearest the message's (a fallback without a time counts as distance 0; without a
// time on the message or the current best, the earlier stays; ties keep the earlier).
std::optional<int> matchPresentationFallback(const ChatMessage &message, const QHash<QString, QList<int>> &index,
    const QSet<int> &used, const QList<Fallback> &fallbacks);

} // namespace MessagePresentation
