#include "viewmodel/messages/message_list_model.h"

#include "viewmodel/base/background_release.h"
#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/messages/message_kind.h"
#include "viewmodel/messages/run_card_model.h"

#include <QSet>
#include <QVariantMap>

using namespace Qt::StringLiterals;

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

MessageListModel::~MessageListModel() = default;

void MessageListModel::repoint()
{
    // Through the const data: pointing at the messages must not copy a list shared with others.
    const ChatMessage *messages = m_messages.constData();
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rows[row].message = messages + row;
}

void MessageListModel::dropCardsOfRemovedRows()
{
    if (m_cards.isEmpty())
        return;
    QSet<QString> shown;
    for (const Row &row : std::as_const(m_rows))
        shown.insert(row.id);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void MessageListModel::show(const QList<ChatMessage> &messages)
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
    // The rows point into the list shown so far until each is brought up to date, so it is held
    // until the update is done (implicitly shared, never written).
    QList<ChatMessage> previous = std::exchange(m_messages, messages);
    const QList<ChatMessage> &shown = m_messages;
    KeyedRows::applyFrom(*this, m_rows, shown, FromMessages{});
    // Every row now shows the message at its place, or one equal to it: point each at the new list.
    repoint();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (const auto card = m_cards.constFind(m_rows[row].id); card != m_cards.cend()) {
            if (const AgentRunRecord *record = m_messages.at(row).agentRun())
                (*card)->setRecord(*record);
        }
    }
    dropCardsOfRemovedRows();
    BackgroundRelease::release(std::move(previous));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

void MessageListModel::insert(qsizetype row, const ChatMessage &message)
{
    row = std::clamp<qsizetype>(row, 0, m_rows.size());
    beginInsertRows(QModelIndex(), int(row), int(row));
    const ChatMessage *storage = m_messages.constData();
    m_messages.insert(row, message);
    m_rows.insert(row, Row{ message.id, nullptr, 0 });
    if (m_messages.constData() != storage || row + 1 < m_rows.size())
        repoint();
    else
        m_rows[row].message = m_messages.constData() + row;
    endInsertRows();
    Q_EMIT countChanged();
}

void MessageListModel::removeMessageAt(qsizetype row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    const QString id = m_rows[row].id;
    m_rows.removeAt(row);
    m_messages.removeAt(row);
    repoint();
    endRemoveRows();
    if (RunCardModel *card = m_cards.take(id))
        card->deleteLater();
    Q_EMIT countChanged();
}

void MessageListModel::replace(qsizetype row, const ChatMessage &message)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QList<int> roles = changedRoles(m_messages.at(row), message);
    const ChatMessage *storage = m_messages.constData();
    // In place: when the list is this model's alone, no other row moves.
    m_messages[row] = message;
    if (m_messages.constData() != storage)
        repoint();
    ++m_rows[row].revision;
    if (const auto card = m_cards.constFind(message.id); card != m_cards.cend()) {
        if (const AgentRunRecord *record = message.agentRun())
            (*card)->setRecord(*record);
    }
    Q_EMIT dataChanged(index(int(row)), index(int(row)), roles);
}

int MessageListModel::rowOfMessage(const QString &messageID) const
{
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
        if (record && record->runID.compare(runID, Qt::CaseInsensitive) == 0)
            return int(row);
    }
    return -1;
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

RunCardModel *MessageListModel::card(const QString &messageID, const AgentRunRecord &record) const
{
    RunCardModel *&card = m_cards[messageID];
    if (!card) {
        card = new RunCardModel(const_cast<MessageListModel *>(this));
        card->setRecord(record);
    }
    return card;
}

QVariant MessageListModel::roleValue(const ChatMessage &message, int role)
{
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
        return int(MessageKind::of(message.displayKind));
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
    default:
        return {};
    }
}

QList<int> MessageListModel::changedRoles(const ChatMessage &before, const ChatMessage &after)
{
    QList<int> roles;
    for (int role = MessageIdRole; role < RunCardRole; ++role) {
        if (roleValue(before, role) != roleValue(after, role))
            roles.append(role);
    }
    if (bool(before.agentRun()) != bool(after.agentRun()))
        roles.append(RunCardRole);
    roles.append(RevisionRole);
    return roles;
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case RevisionRole:
        return row.revision;
    case RunCardRole: {
        const AgentRunRecord *record = row.message->agentRun();
        return record ? QVariant::fromValue(card(row.id, *record)) : QVariant::fromValue<RunCardModel *>(nullptr);
    }
    default:
        return roleValue(*row.message, role);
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
        { RunCardRole, "runCard" },
        { RevisionRole, "revision" },
    };
}
