#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of a new chat that has been sent from but has no agent session in the thread list yet.
struct PendingThreadRow {
    QString id; // "pending-<UUID>"
    QString composingContextID; // upper-case UUID text
    QString title;
    QString modelID;
    QString folderTitle;
    QString projectPath;
    QDateTime modifiedAt;
    bool isSelected = false; // the chat is the one being composed
    bool isRunning = false; // its first run is in flight
    int revision = 0;

    bool operator==(const PendingThreadRow &) const = default;
};

// The sidebar rows of new chats (vm.sidebar.pendingThreads), newest first. A row disappears when
// its chat's session is listed as a thread.
//
// Roles (QML names): pendingId, composingContextId, title, modelId, folderTitle, projectPath,
// modifiedAt, isSelected, isRunning, revision.
class PendingThreadModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PendingIdRole = Qt::UserRole + 1,
        ComposingContextIdRole,
        TitleRole,
        ModelIdRole,
        FolderTitleRole,
        ProjectPathRole,
        ModifiedAtRole,
        IsSelectedRole,
        IsRunningRole,
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit PendingThreadModel(QObject *parent = nullptr);

    void setRows(QList<PendingThreadRow> rows);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<PendingThreadRow> m_rows;
};
