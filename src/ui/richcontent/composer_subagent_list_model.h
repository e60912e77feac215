#pragma once

#include "model/active_subagent_info.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The background-agent card's rows: one per subagent of the current run, keyed by its id. Set from
// the records (setSubagents) or from QML with maps of the records' field names. Roles: subagentId,
// threadId (empty when unknown: no "Open"), displayName, agentType, agentColor, isBusy,
// activityText, isLive (busy and the activity describes work: the activity shimmers),
// modelDisplayName (empty when unknown), agentDescription, revision.
class ComposerSubagentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList subagents READ subagentMaps WRITE setSubagentMaps NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed)

public:
    enum Role {
        SubagentIdRole = Qt::UserRole + 1,
        ThreadIdRole,
        DisplayNameRole,
        AgentTypeRole,
        AgentColorRole,
        IsBusyRole,
        ActivityTextRole,
        IsLiveRole,
        ModelDisplayNameRole,
        AgentDescriptionRole,
        RevisionRole,
    };

    struct Row {
        QString id;
        QString threadId;
        QString displayName;
        QString agentType;
        QColor color;
        bool isBusy = false;
        QString activityText;
        bool isLive = false;
        QString modelDisplayName;
        QString agentDescription;
        int revision = 0;
        bool operator==(const Row &) const = default;
    };

    explicit ComposerSubagentListModel(QObject *parent = nullptr);

    void setSubagents(const QList<ActiveSubagentInfo> &subagents);
    // The maps last given from QML.
    QVariantList subagentMaps() const { return m_subagentMaps; }
    void setSubagentMaps(const QVariantList &subagents);
    int count() const { return int(m_rows.size()); }
    // Finished agents: those not busy.
    int completedCount() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    friend struct KeyedRows;
    QVariantList m_subagentMaps;
    QList<Row> m_rows;
};
