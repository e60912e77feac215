#pragma once

#include "model/active_subagent_info.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One card of the strip above the composer: a subagent of the run in the current conversation.
struct SubagentCardRow {
    QString id;
    QString displayName;
    QString agentType;
    QString color; // "#rrggbb"
    bool isBusy = false;
    bool hasPendingPermission = false;
    QString activityText;
    QString model; // empty when unknown
    QString agentDescription; // empty when unknown
    int revision = 0;

    static SubagentCardRow of(const ActiveSubagentInfo &card);
    bool operator==(const SubagentCardRow &) const = default;
};

// The subagent cards of the current conversation's run (vm.runs.subagentCards), in the order of
// their thread ids; empty while the conversation has no run.
//
// Roles (QML names): cardId, displayName, agentType, agentColor, isBusy, hasPendingPermission,
// activityText, model, agentDescription, revision.
class SubagentCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        AgentTypeRole,
        ColorRole,
        IsBusyRole,
        HasPendingPermissionRole,
        ActivityTextRole,
        ModelRole,
        AgentDescriptionRole,
        RevisionRole,
    };
    Q_ENUM(Role)

    explicit SubagentCardModel(QObject *parent = nullptr);

    void setCards(const QList<ActiveSubagentInfo> &cards);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<SubagentCardRow> m_rows;
};
