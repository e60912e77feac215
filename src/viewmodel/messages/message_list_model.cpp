#include "viewmodel/messages/message_list_model.h"

#include "viewmodel/base/background_release.h"
#include "viewmodel/base/keyed_rows.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void MessageListModel::setMessages(const QList<ChatMessage> &messages)
{
    struct FromMessages {
        const QString &id(const ChatMessage &message) const { return message.id; }
        // A row showing this very message (the same list shown again) needs no comparison.
        bool same(const Row &row, const ChatMessage &message) const
        {
            return row.message == &message || *row.message == message;
        }
        Row make(const ChatMessage &message) const { return Row{ message.id, &message, 0 }; }
    };
    const qsizetype before = m_rows.size();
    // Held as it is (implicitly shared, never written), so the rows may point at its messages.
    QList<ChatMessage> previous = std::exchange(m_shown, messages);
    const QList<ChatMessage> &shown = m_shown;
    KeyedRows::applyFrom(*this, m_rows, shown, FromMessages{});
    // Every row now shows the message at its place, or one equal to it: point each at the new list.
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rows[row].message = &shown[row];
    BackgroundRelease::release(std::move(previous));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int MessageListModel::rowOfMessage(const QString &messageID) const
{
    // Searched from the end: the rows that change are the newest.
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        if (m_rows.at(row).id == messageID)
            return int(row);
    }
    return -1;
}

int MessageListModel::rowOfRun(const QString &runID) const
{
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        const AgentRunRecord *record = m_rows.at(row).message->agentRun();
        if (record && record->runID == runID)
            return int(row);
    }
    return -1;
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString MessageListModel::kindName(const ChatMessage::DisplayKind &kind)
{
    struct Names {
        QString operator()(const ChatMessage::Plain &) const { return u"plain"_s; }
        QString operator()(const ChatMessage::ToolCall &) const { return u"toolCall"_s; }
        QString operator()(const ChatMessage::PermissionRequest &) const { return u"permissionRequest"_s; }
        QString operator()(const ChatMessage::ToolResult &) const { return u"toolResult"_s; }
        QString operator()(const ChatMessage::AgentRun &) const { return u"agentRun"_s; }
        QString operator()(const ChatMessage::TaskNotification &) const { return u"taskNotification"_s; }
    };
    return std::visit(Names{}, kind);
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const ChatMessage &message = *row.message;
    const auto *toolCall = std::get_if<ChatMessage::ToolCall>(&message.displayKind);
    const auto *permission = std::get_if<ChatMessage::PermissionRequest>(&message.displayKind);
    const auto *toolResult = std::get_if<ChatMessage::ToolResult>(&message.displayKind);
    const auto *notification = std::get_if<ChatMessage::TaskNotification>(&message.displayKind);
    const AgentRunRecord *run = message.agentRun();
    switch (role) {
    case MessageIdRole:
        return message.id;
    case MessageRoleRole:
        return rawValue(message.role);
    case KindRole:
        return kindName(message.displayKind);
    case TextRole:
        return message.text;
    case TimestampRole:
        return message.timestamp.value_or(QDateTime());
    case AttachmentPathsRole:
        return message.attachmentPaths;
    case SelectedSkillsRole: {
        QVariantList skills;
        for (const ChatMessage::SelectedSkill &skill : message.selectedSkills)
            skills.append(QVariantMap{
                { u"id"_s, skill.id }, { u"slug"_s, skill.slug }, { u"displayName"_s, skill.displayName } });
        return skills;
    }
    case ReasoningEffortRole:
        return message.reasoningEffort ? rawValue(*message.reasoningEffort) : QString();
    case ModelLabelRole:
        return message.modelLabel.value_or(QString());
    case ExecutionModeRole:
        return rawValue(message.executionMode);
    case IsInterimNarrationRole:
        return message.isInterimNarration;
    case ToolNameRole:
        return toolCall ? toolCall->toolName : QString();
    case CommandRole:
        return toolCall ? toolCall->command : permission ? permission->command : QString();
    case SummaryRole:
        if (toolResult)
            return toolResult->summary;
        if (notification)
            return notification->info.summary;
        return run ? run->finalSummary : QString();
    case RequestIdRole:
        return permission ? permission->requestID.value_or(QString()) : QString();
    case ResolvedRole:
        return permission && permission->resolved;
    case TaskNotificationRole: {
        if (!notification)
            return QVariantMap();
        const ChatMessage::TaskNotificationInfo &info = notification->info;
        return QVariantMap{ { u"taskId"_s, info.taskID }, { u"status"_s, info.status }, { u"summary"_s, info.summary },
            { u"result"_s, info.result }, { u"agentDisplayName"_s, info.agentDisplayName() },
            { u"durationText"_s, info.durationText().value_or(QString()) } };
    }
    case RunIdRole:
        return run ? run->runID : QString();
    case RunStatusRole:
        return run ? rawValue(run->status) : QString();
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        { MessageIdRole, "messageId" },
        { MessageRoleRole, "messageRole" },
        { KindRole, "kind" },
        { TextRole, "text" },
        { TimestampRole, "timestamp" },
        { AttachmentPathsRole, "attachmentPaths" },
        { SelectedSkillsRole, "selectedSkills" },
        { ReasoningEffortRole, "reasoningEffort" },
        { ModelLabelRole, "modelLabel" },
        { ExecutionModeRole, "executionMode" },
        { IsInterimNarrationRole, "isInterimNarration" },
        { ToolNameRole, "toolName" },
        { CommandRole, "command" },
        { SummaryRole, "summary" },
        { RequestIdRole, "requestId" },
        { ResolvedRole, "resolved" },
        { TaskNotificationRole, "taskNotification" },
        { RunIdRole, "runId" },
        { RunStatusRole, "runStatus" },
        { RevisionRole, "revision" },
    };
}
