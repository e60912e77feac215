#include "viewmodel/threads/sidebar_thread_model.h"

#include "model/subagent_color_palette.h"
#include "viewmodel/base/keyed_rows.h"

SidebarThreadModel::SidebarThreadModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void SidebarThreadModel::setThreads(QList<SidebarThreadRow> rows)
{
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int SidebarThreadModel::rowOfThread(const QString &threadID) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == threadID)
            return int(row);
    }
    return -1;
}

int SidebarThreadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarThreadModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarThreadRow &row = m_rows.at(index.row());
    switch (role) {
    case ThreadIdRole:
        return row.id;
    case SessionIdRole:
        return row.sessionID;
    case TitleRole:
        return row.title;
    case PreviewRole:
        return row.preview;
    case ProjectPathRole:
        return row.projectPath;
    case ProviderRole:
        return rawValue(row.provider);
    case ModifiedAtRole:
        return row.modifiedAt;
    case LastUserMessageAtRole:
        return row.lastUserMessageAt;
    case LastMessageAtRole:
        return row.lastMessageAt;
    case MessageCountRole:
        return row.messageCount;
    case IsSubagentRole:
        return row.isSubagent;
    case DepthRole:
        return row.depth;
    case ParentThreadIdRole:
        return row.parentThreadID;
    case NicknameRole:
        return row.nickname;
    case ColorIndexRole:
        return row.colorIndex;
    case AgentColorRole:
        return row.isSubagent ? subagentColor(qMax(row.colorIndex, 0)).hexName() : QString();
    case IsArchivedRole:
        return row.isArchived;
    case IsSelectedRole:
        return row.isSelected;
    case IsLoadingRole:
        return row.isLoading;
    case IsRunningRole:
        return row.isRunning;
    case IsUnseenRole:
        return row.isUnseen;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarThreadModel::roleNames() const
{
    return {
        { ThreadIdRole, "threadId" },
        { SessionIdRole, "sessionId" },
        { TitleRole, "title" },
        { PreviewRole, "preview" },
        { ProjectPathRole, "projectPath" },
        { ProviderRole, "provider" },
        { ModifiedAtRole, "modifiedAt" },
        { LastUserMessageAtRole, "lastUserMessageAt" },
        { LastMessageAtRole, "lastMessageAt" },
        { MessageCountRole, "messageCount" },
        { IsSubagentRole, "isSubagent" },
        { DepthRole, "depth" },
        { ParentThreadIdRole, "parentThreadId" },
        { NicknameRole, "nickname" },
        { ColorIndexRole, "colorIndex" },
        { AgentColorRole, "agentColor" },
        { IsArchivedRole, "isArchived" },
        { IsSelectedRole, "isSelected" },
        { IsLoadingRole, "isLoading" },
        { IsRunningRole, "isRunning" },
        { IsUnseenRole, "isUnseen" },
        { RevisionRole, "revision" },
    };
}
