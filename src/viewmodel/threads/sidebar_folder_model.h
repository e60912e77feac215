#pragma once

#include "viewmodel/threads/sidebar_thread_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One folder of the sidebar with its thread rows.
struct SidebarFolderRow {
    QString id; // the folder id (its project path for listed folders)
    QString title;
    QString projectPath;
    int threadCount = 0; // rows of its thread list, subagents included
    bool isActive = false; // the project of the selection and of new chats
    bool containsSelection = false;
    int revision = 0;
    QList<SidebarThreadRow> threads; // handed to the folder's thread model, not compared here

    bool operator==(const SidebarFolderRow &other) const
    {
        return id == other.id && title == other.title && projectPath == other.projectPath
            && threadCount == other.threadCount && isActive == other.isActive
            && containsSelection == other.containsSelection && revision == other.revision;
    }
};

// The sidebar's folders (vm.sidebar.folders), in display order. Each folder row hands out its
// threads as a SidebarThreadModel of its own through the `threads` role; the same object for as
// long as the folder is listed, so a change of one thread touches only that folder's thread model
// and a change of the folder list never recreates the thread delegates of folders that stay.
//
// Roles (QML names): folderId, title, projectPath, threadCount, isActive, containsSelection,
// threads (SidebarThreadModel), revision.
class SidebarFolderModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        FolderIdRole = Qt::UserRole + 1,
        TitleRole,
        ProjectPathRole,
        ThreadCountRole,
        IsActiveRole,
        ContainsSelectionRole,
        ThreadsRole,
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit SidebarFolderModel(QObject *parent = nullptr);

    void setFolders(QList<SidebarFolderRow> folders);
    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE int rowOfFolder(const QString &folderID) const;
    // The thread list of a listed folder; null when the folder is not listed.
    Q_INVOKABLE SidebarThreadModel *threadsOfFolder(const QString &folderID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<SidebarFolderRow> m_rows;
    QHash<QString, SidebarThreadModel *> m_threadModels;
};
