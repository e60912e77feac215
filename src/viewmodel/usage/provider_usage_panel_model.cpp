#include "viewmodel/usage/provider_usage_panel_model.h"

ProviderUsagePanelModel::ProviderUsagePanelModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ProviderUsagePanelModel::setRows(QList<Row> rows)
{
    // The windows first, so that a panel inserted below hands its delegate a filled model.
    for (const Row &row : std::as_const(rows)) {
        ProviderUsageLimitModel *&limits = m_limits[row.id];
        if (!limits)
            limits = new ProviderUsageLimitModel(this);
        limits->setRows(row.limits);
    }
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int ProviderUsagePanelModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant ProviderUsagePanelModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ProviderRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case PlanLabelRole:
        return row.planLabel;
    case MessageRole:
        return row.message;
    case LimitsRole:
        return QVariant::fromValue(m_limits.value(row.id));
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProviderUsagePanelModel::roleNames() const
{
    return { { ProviderRole, "provider" }, { TitleRole, "title" }, { PlanLabelRole, "planLabel" },
        { MessageRole, "message" }, { LimitsRole, "limits" }, { RevisionRole, "revision" } };
}
