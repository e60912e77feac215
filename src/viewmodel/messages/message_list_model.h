#pragma once

#include "model/chat_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The visible conversation as QML lists it (vm.conversation.messages): one row per message, oldest
// first, keyed by message id. It follows the window's `messages`: each assignment is compared with
// the rows by id, so a streamed change of one message (a run card, say) is one dataChanged of that
// row, older history arriving above the shown messages is one insertion at the top, and rows that
// did not change keep their delegates.
//
// Roles (QML names): messageId, messageRole ("user", "assistant", "system", "progress"), kind
// ("plain", "toolCall", "permissionRequest", "toolResult", "agentRun", "taskNotification"), text,
// timestamp (invalid when unknown), attachmentPaths, selectedSkills (list of {id, slug,
// displayName}), reasoningEffort, modelLabel, executionMode, isInterimNarration, toolName,
// command, summary, requestId, resolved, taskNotification (map), runId, runStatus, revision (raised
// each time the row's message changes).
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
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject *parent = nullptr);

    // Brings the rows to `messages`, announcing only the differences.
    void setMessages(const QList<ChatMessage> &messages);

    int count() const { return int(m_rows.size()); }
    // The row of a message id; -1 when it is not shown.
    Q_INVOKABLE int rowOfMessage(const QString &messageID) const;
    // The row showing the card of a run (an agent-run message whose record has this run id); -1.
    Q_INVOKABLE int rowOfRun(const QString &runID) const;
    const ChatMessage &messageAt(int row) const { return *m_rows.at(row).message; }
    int revisionAt(int row) const { return m_rows.at(row).revision; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The kind names of the `kind` role.
    static QString kindName(const ChatMessage::DisplayKind &kind);

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;

    // A row points into the list shown (m_shown), so that a new list costs no copy of its messages;
    // while an update runs, rows not yet brought up to date point into the list it replaces.
    struct Row {
        QString id;
        const ChatMessage *message = nullptr;
        int revision = 0;
    };

    QList<ChatMessage> m_shown; // never written, so the addresses of its messages stay
    QList<Row> m_rows;
};
