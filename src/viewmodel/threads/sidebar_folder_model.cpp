#include "viewmodel/threads/sidebar_folder_model.h"

#include "viewmodel/base/keyed_rows.h"

#include <QSet>

SidebarFolderModel::SidebarFolderModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void SidebarFolderModel::setFolders(QList<SidebarFolderRow> folders)
{
    // Thread lists first: a folder that is inserted has its threads when the views first ask.
    QSet<QString> listed;
    for (SidebarFolderRow &folder : folders) {
        listed.insert(folder.id);
        SidebarThreadModel *&threads = m_threadModels[folder.id];
        if (!threads)
            threads = new SidebarThreadModel(this);
        threads->setThreads(std::exchange(folder.threads, {}));
    }
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(folders));
    for (auto it = m_threadModels.begin(); it != m_threadModels.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_threadModels.erase(it);
    }
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int SidebarFolderModel::rowOfFolder(const QString &folderID) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == folderID)
            return int(row);
    }
    return -1;
}

SidebarThreadModel *SidebarFolderModel::threadsOfFolder(const QString &folderID) const
{
    return m_threadModels.value(folderID);
}

int SidebarFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarFolderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarFolderRow &row = m_rows.at(index.row());
    switch (role) {
    case FolderIdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case ProjectPathRole:
        return row.projectPath;
    case ThreadCountRole:
        return row.threadCount;
    case IsActiveRole:
        return row.isActive;
    case ContainsSelectionRole:
        return row.containsSelection;
    case ThreadsRole:
        return QVariant::fromValue<QObject *>(m_threadModels.value(row.id));
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarFolderModel::roleNames() const
{
    return {
        { FolderIdRole, "folderId" },
        { TitleRole, "title" },
        { ProjectPathRole, "projectPath" },
        { ThreadCountRole, "threadCount" },
        { IsActiveRole, "isActive" },
        { ContainsSelectionRole, "containsSelection" },
        { ThreadsRole, "threads" },
        { RevisionRole, "revision" },
    };
}
