#include "messages/message_presentation.h"

#include "model/claude_effort.h"
#include "model/text_normalizers.h"

using namespace Qt::StringLiterals;

namespace MessagePresentation {

QString normalizedText(const QString &text)
{
    return TextNormalizers::collapsedWhitespace(text);
}

bool hasLabels(const ChatMessage &message)
{
    return message.reasoningEffort || message.modelLabel || message.executionMode == ChatExecutionMode::Gauntlet;
}

ChatMessagePresentationMetadata labelsOf(const ChatMessage &message)
{
    return ChatMessagePresentationMetadata{
        .reasoningEffort = message.reasoningEffort ? std::optional(rawValue(*message.reasoningEffort)) : std::nullopt,
        .modelLabel = message.modelLabel,
        .executionMode = rawValue(message.executionMode),
    };
}

ChatMessage withLabels(ChatMessage message, const ChatMessagePresentationMetadata &labels)
{
    message.reasoningEffort
        = labels.reasoningEffort ? fromRawValue<ClaudeEffort>(*labels.reasoningEffort) : std::optional<ClaudeEffort>();
    message.modelLabel = labels.modelLabel;
    if (labels.executionMode) {
        if (const auto mode = fromRawValue<ChatExecutionMode>(*labels.executionMode))
            message.executionMode = *mode;
    }
    return message;
}

QHash<QString, QList<int>> indexFallbacks(const QList<Fallback> &fallbacks)
{
    QHash<QString, QList<int>> index;
    for (int position = 0; position < fallbacks.size(); ++position) {
        const QString key = normalizedText(fallbacks.at(position).text);
        if (!key.isEmpty())
            index[key].append(position);
    }
    return index;
}

std::optional<int> matchPresentationFallback(const ChatMessage &message, const QHash<QString, QList<int>> &index,
    const QSet<int> &used, const QList<Fallback> &fallbacks)
{
    if (message.role != ChatMessage::Role::User)
        return std::nullopt;
    const QString key = normalizedText(message.text);
    if (key.isEmpty())
        return std::nullopt;
    std::optional<int> best;
    for (const int candidate : index.value(key)) {
        if (used.contains(candidate))
            continue;
        if (!best) {
            best = candidate;
            continue;
        }
        const auto &bestTime = fallbacks.at(*best).timestamp;
        if (!message.timestamp || !bestTime)
            continue;
        const qint64 bestDistance = std::abs(bestTime->msecsTo(*message.timestamp));
        const auto &candidateTime = fallbacks.at(candidate).timestamp;
        const qint64 candidateDistance = candidateTime ? std::abs(candidateTime->msecsTo(*message.timestamp)) : 0;
        if (bestDistance > candidateDistance)
            best = candidate;
    }
    return best;
}

} // namespace MessagePresentation
