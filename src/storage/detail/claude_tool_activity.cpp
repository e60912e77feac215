#include "storage/detail/claude_tool_activity.h"

#include "storage/detail/transcript_text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

std::optional<QString> tagContent(const QString &text, const QString &tag)
{
    return TranscriptText::trimmedTextBetween(text, QString(u'<' + tag + u'>'), QString(u"</"_s + tag + u'>'));
}

std::optional<ChatMessage::TaskNotificationInfo> parseTaskNotification(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains("<task-notification>"_L1) || !trimmed.contains("</task-notification>"_L1))
        return std::nullopt;
    auto taskID = tagContent(trimmed, u"task-id"_s);
    if (!taskID)
        return std::nullopt;
    ChatMessage::TaskNotificationInfo info;
    info.taskID = std::move(*taskID);
    info.status = tagContent(trimmed, u"status"_s).value_or(u"unknown"_s).toLower();
    info.summary = tagContent(trimmed, u"summary"_s).value_or(QString());
    info.result = tagContent(trimmed, u"result"_s).value_or(QString());
    info.totalTokens = tagContent(trimmed, u"total_tokens"_s);
    info.toolUses = tagContent(trimmed, u"tool_uses"_s);
    info.durationMs = tagContent(trimmed, u"duration_ms"_s);
    return info;
}

QString editSummaryText(const TranscriptRunAccumulator &run, bool synthesize, const QList<AgentRunEditedFile> &files,
    qint64 additions, qint64 deletions)
{
    const QString summary = run.finalSummary.trimmed();
    if (!summary.isEmpty())
        return summary;
    if (synthesize)
        return u"Completed"_s;
    return editedFilesSummaryText(files, additions, deletions);
}

} // namespace ClaudeStorageService
