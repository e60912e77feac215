#include "ui/timeline/bubble_render_signature.h"

using namespace Qt::StringLiterals;

namespace {

QString length(const QString &text)
{
    return QString::number(text.size());
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

struct KindKey {
    QString operator()(const ChatMessage::Plain &) const { return u"plain"_s; }
    QString operator()(const ChatMessage::ToolCall &call) const
    {
        return "tool:"_L1 + call.toolName + u':' + length(call.command);
    }
    QString operator()(const ChatMessage::PermissionRequest &request) const
    {
        return "perm:"_L1 + request.requestID.value_or(u"nil"_s) + u':' + flag(request.resolved) + u':'
            + length(request.command);
    }
    QString operator()(const ChatMessage::ToolResult &result) const { return "result:"_L1 + length(result.summary); }
    QString operator()(const ChatMessage::AgentRun &run) const
    {
        const AgentRunRecord &record = run.record.get();
        return QStringList{ u"run"_s, record.id, rawValue(record.status), rawValue(record.currentActivity),
            flag(record.showsInlineChatDisplay), flag(record.isLogExpanded), QString::number(record.logEntries.size()),
            QString::number(record.finalSummary.size()), QString::number(record.editedFiles.size()),
            QString::number(record.fileSummary.files), QString::number(record.fileSummary.additions),
            QString::number(record.fileSummary.deletions), flag(record.isPlanRun), flag(record.hadPlanQuestions),
            length(record.planFilePath.value_or(QString())) }
            .join(u':');
    }
    QString operator()(const ChatMessage::TaskNotification &task) const
    {
        const ChatMessage::TaskNotificationInfo &info = task.info;
        return QStringList{ u"task"_s, info.taskID, info.status, length(info.summary), length(info.result) }.join(u':');
    }
};

} // namespace

QString BubbleRenderSignature::keyOfDisplayKind(const ChatMessage::DisplayKind &kind)
{
    return std::visit(KindKey{}, kind);
}

BubbleRenderSignature BubbleRenderSignature::of(
    const ChatMessage &message, bool showImagesEnabled, bool markdownEnabled)
{
    BubbleRenderSignature signature;
    signature.id = message.id;
    signature.role = message.role;
    const bool isPlainUser
        = message.role == ChatMessage::Role::User && std::holds_alternative<ChatMessage::Plain>(message.displayKind);
    signature.textLength = isPlainUser ? 0 : message.text.size();
    signature.attachmentCount = message.attachmentPaths.size();
    signature.selectedSkillCount = message.selectedSkills.size();
    signature.reasoningEffort = message.reasoningEffort;
    signature.modelLabel = message.modelLabel;
    signature.executionMode = message.executionMode;
    signature.displayKindKey = keyOfDisplayKind(message.displayKind);
    signature.showImagesEnabled = showImagesEnabled;
    signature.markdownEnabled = markdownEnabled;
    return signature;
}
