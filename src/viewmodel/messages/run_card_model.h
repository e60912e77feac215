#pragma once

#include "model/agent_run_record.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// What one run card shows: its log as rows (reasoning, narrative, commands, output, milestones) and
// the card's own values (final text, live narrative, activity, status). The conversation's list
// hands it out through the card row's "runCard" role, so a streaming run changes its own rows and
// values here and leaves the rest of the conversation alone: an update inserts, changes and removes
// rows by entry id, never resets.
class RunCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the conversation's rows")
    Q_PROPERTY(QString finalText READ finalText NOTIFY cardChanged)
    Q_PROPERTY(QString narrative READ narrative NOTIFY cardChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY cardChanged)
    Q_PROPERTY(QString status READ status NOTIFY cardChanged)
    Q_PROPERTY(int revision READ revision NOTIFY cardChanged)

public:
    enum Role { EntryIDRole = Qt::UserRole + 1, KindRole, TextRole, DetailTextRole, TimestampRole };

    explicit RunCardModel(QObject *parent = nullptr);

    void setRecord(const AgentRunRecord &record);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString finalText() const { return m_finalText; }
    // The newest answer text of the log: what the agent says it is doing.
    QString narrative() const { return m_narrative; }
    QString activity() const { return m_activity; }
    QString status() const { return m_status; }
    int revision() const { return m_revision; }

Q_SIGNALS:
    void cardChanged();

private:
    void setEntries(const QList<AgentRunLogEntry> &entries);

    QList<AgentRunLogEntry> m_entries;
    QString m_finalText;
    QString m_narrative;
    QString m_activity;
    QString m_status;
    int m_revision = 0;
};
