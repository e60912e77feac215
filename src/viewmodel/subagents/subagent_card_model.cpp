#include "viewmodel/subagents/subagent_card_model.h"

#include "viewmodel/base/keyed_rows.h"

SubagentCardRow SubagentCardRow::of(const ActiveSubagentInfo &card)
{
    return { .id = card.id,
        .displayName = card.displayName,
        .agentType = card.agentType,
        .color = card.color.hexName(),
        .isBusy = card.isBusy,
        .hasPendingPermission = card.hasPendingPermission,
        .activityText = card.activityText,
        .model = card.model.value_or(QString()),
        .agentDescription = card.agentDescription.value_or(QString()) };
}

SubagentCardModel::SubagentCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void SubagentCardModel::setCards(const QList<ActiveSubagentInfo> &cards)
{
    QList<SubagentCardRow> rows;
    rows.reserve(cards.size());
    for (const ActiveSubagentInfo &card : cards)
        rows.append(SubagentCardRow::of(card));
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int SubagentCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SubagentCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SubagentCardRow &row = m_rows.at(index.row());
    switch (role) {
    case CardIdRole:
        return row.id;
    case DisplayNameRole:
        return row.displayName;
    case AgentTypeRole:
        return row.agentType;
    case ColorRole:
        return row.color;
    case IsBusyRole:
        return row.isBusy;
    case HasPendingPermissionRole:
        return row.hasPendingPermission;
    case ActivityTextRole:
        return row.activityText;
    case ModelRole:
        return row.model;
    case AgentDescriptionRole:
        return row.agentDescription;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> SubagentCardModel::roleNames() const
{
    return {
        { CardIdRole, "cardId" },
        { DisplayNameRole, "displayName" },
        { AgentTypeRole, "agentType" },
        { ColorRole, "agentColor" },
        { IsBusyRole, "isBusy" },
        { HasPendingPermissionRole, "hasPendingPermission" },
        { ActivityTextRole, "activityText" },
        { ModelRole, "model" },
        { AgentDescriptionRole, "agentDescription" },
        { RevisionRole, "revision" },
    };
}
