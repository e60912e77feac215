#include "viewmodel/usage/provider_usage_limit_model.h"

ProviderUsageLimitModel::ProviderUsageLimitModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ProviderUsageLimitModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int ProviderUsageLimitModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant ProviderUsageLimitModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LimitIDRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case PercentTextRole:
        return row.percentText;
    case ProgressRole:
        return row.progress;
    case ResetTextRole:
        return row.resetText;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProviderUsageLimitModel::roleNames() const
{
    return { { LimitIDRole, "limitId" }, { TitleRole, "title" }, { PercentTextRole, "percentText" },
        { ProgressRole, "progress" }, { ResetTextRole, "resetText" }, { RevisionRole, "revision" } };
}
