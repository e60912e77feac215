#pragma once

#include "model/chat_message.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

class RunCardModel;

// The visible conversation as QML lists it (vm.conversation.messages): one row per message, oldest
// first, keyed by message id. It holds the messages themselves and changes by row: a list shown for
// a load is compared with the rows by id (unchanged rows keep their delegates, older history above
// is one insertion at the top), an append is one insertion, and a message replaced in place (a run's
// card) is one dataChanged of its row naming the roles that changed. Changed only through Messages.
//
// Roles (QML names): messageId, messageRole ("user", "assistant", "system", "progress"), kind
// (MessageKind), text, timestamp (invalid when unknown), attachmentPaths, selectedSkills (list of
// {id, slug, displayName}), reasoningEffort, modelLabel, executionMode, isInterimNarration, toolName,
// command, summary, requestId, resolved, taskNotification (map), runId, runStatus, runCard (the
// card's RunCardModel on an agent-run row, kept current while the row stays), revision (raised each
// time the row's message changes).
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        MessageRoleRole,
        KindRole,
        TextRole,
        TimestampRole,
        AttachmentPathsRole,
        SelectedSkillsRole,
        ReasoningEffortRole,
        ModelLabelRole,
        ExecutionModeRole,
        IsInterimNarrationRole,
        ToolNameRole,
        CommandRole,
        SummaryRole,
        RequestIdRole,
        ResolvedRole,
        TaskNotificationRole,
        RunIdRole,
        RunStatusRole,
        RunCardRole,
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject *parent = nullptr);
    ~MessageListModel() override;

    const QList<ChatMessage> &messages() const { return m_messages; }

    // The row operations (Messages calls them).
    void show(const QList<ChatMessage> &messages);
    void insert(qsizetype row, const ChatMessage &message);
    void removeMessageAt(qsizetype row);
    // The message at the row replaced by one with the same id; only the roles that differ change.
    void replace(qsizetype row, const ChatMessage &message);

    int count() const { return int(m_rows.size()); }
    // The row of a message id; -1 when it is not shown. Searched from the end: the rows that change
    // are the newest.
    Q_INVOKABLE int rowOfMessage(const QString &messageID) const;
    // The row showing the card of a run (an agent-run message whose record has this run id); -1.
    Q_INVOKABLE int rowOfRun(const QString &runID) const;
    const ChatMessage &messageAt(int row) const { return *m_rows.at(row).message; }
    int revisionAt(int row) const { return m_rows.at(row).revision; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The roles whose values differ between two versions of a message (the revision always).
    static QList<int> changedRoles(const ChatMessage &before, const ChatMessage &after);

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;

    // A row points at its message: during an update of the whole list, into the list it replaces
    // or the new one; otherwise into m_messages, at the same index.
    struct Row {
        QString id;
        const ChatMessage *message = nullptr;
        int revision = 0;
    };

    static QVariant roleValue(const ChatMessage &message, int role);
    // Every row points into m_messages again (after its storage moved).
    void repoint();
    void dropCardsOfRemovedRows();
    RunCardModel *card(const QString &messageID, const AgentRunRecord &record) const;

    QList<ChatMessage> m_messages;
    QList<Row> m_rows;
    mutable QHash<QString, RunCardModel *> m_cards; // by message id, made when a view asks
};
