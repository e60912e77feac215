#include "viewmodel/threads/pending_thread_model.h"

#include "viewmodel/base/keyed_rows.h"

PendingThreadModel::PendingThreadModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void PendingThreadModel::setRows(QList<PendingThreadRow> rows)
{
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int PendingThreadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingThreadModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PendingThreadRow &row = m_rows.at(index.row());
    switch (role) {
    case PendingIdRole:
        return row.id;
    case ComposingContextIdRole:
        return row.composingContextID;
    case TitleRole:
        return row.title;
    case ModelIdRole:
        return row.modelID;
    case FolderTitleRole:
        return row.folderTitle;
    case ProjectPathRole:
        return row.projectPath;
    case ModifiedAtRole:
        return row.modifiedAt;
    case IsSelectedRole:
        return row.isSelected;
    case IsRunningRole:
        return row.isRunning;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingThreadModel::roleNames() const
{
    return {
        { PendingIdRole, "pendingId" },
        { ComposingContextIdRole, "composingContextId" },
        { TitleRole, "title" },
        { ModelIdRole, "modelId" },
        { FolderTitleRole, "folderTitle" },
        { ProjectPathRole, "projectPath" },
        { ModifiedAtRole, "modifiedAt" },
        { IsSelectedRole, "isSelected" },
        { IsRunningRole, "isRunning" },
        { RevisionRole, "revision" },
    };
}
