#pragma once

#include "model/ai_provider.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of a folder's thread list as the sidebar shows it.
struct SidebarThreadRow {
    QString id; // the thread id
    QString sessionID;
    QString title; // with the user's and generated titles applied
    QString preview;
    QString projectPath;
    AIProvider provider = AIProvider::Claude;
    QDateTime modifiedAt;
    QDateTime lastUserMessageAt;
    QDateTime lastMessageAt;
    qint64 messageCount = 0;
    bool isSubagent = false;
    int depth = 0; // 1 for a subagent thread listed under its parent
    QString parentThreadID; // the listed parent of a subagent thread
    QString nickname; // subagent threads: the stored nickname
    int colorIndex = -1; // subagent threads: the palette index 0...14; -1 when none is stored
    bool isArchived = false;
    bool isSelected = false;
    bool isLoading = false; // its messages are being loaded for the conversation pane
    bool isRunning = false; // a run of this window works on it
    bool isUnseen = false; // a run finished on it while it was not shown
    int revision = 0;

    bool operator==(const SidebarThreadRow &) const = default;
};

// The threads of one sidebar folder (the `threads` role of SidebarFolderModel), in display
// order: each primary thread followed by its listed subagent threads, oldest first. Rows change by
// thread id (dataChanged of the row, inserts, removals and moves), never by reset while the list
// is refreshed.
//
// Roles (QML names): threadId, sessionId, title, preview, projectPath, provider ("claude", "kimi",
// "kimi-modal", "codex"), modifiedAt, lastUserMessageAt, lastMessageAt, messageCount, isSubagent,
// depth, parentThreadId, nickname, colorIndex, agentColor ("#rrggbb" of the subagent palette;
// empty for primary threads), isArchived, isSelected, isLoading, isRunning, isUnseen, revision.
class SidebarThreadModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by SidebarFolderModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ThreadIdRole = Qt::UserRole + 1,
        SessionIdRole,
        TitleRole,
        PreviewRole,
        ProjectPathRole,
        ProviderRole,
        ModifiedAtRole,
        LastUserMessageAtRole,
        LastMessageAtRole,
        MessageCountRole,
        IsSubagentRole,
        DepthRole,
        ParentThreadIdRole,
        NicknameRole,
        ColorIndexRole,
        AgentColorRole,
        IsArchivedRole,
        IsSelectedRole,
        IsLoadingRole,
        IsRunningRole,
        IsUnseenRole,
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit SidebarThreadModel(QObject *parent = nullptr);

    void setThreads(QList<SidebarThreadRow> rows);
    const QList<SidebarThreadRow> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE int rowOfThread(const QString &threadID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<SidebarThreadRow> m_rows;
};
