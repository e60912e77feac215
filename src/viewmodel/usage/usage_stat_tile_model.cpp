#include "viewmodel/usage/usage_stat_tile_model.h"

UsageStatTileModel::UsageStatTileModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void UsageStatTileModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int UsageStatTileModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant UsageStatTileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TileIDRole:
        return row.id;
    case ValueRole:
    case Qt::DisplayRole:
        return row.value;
    case LabelRole:
        return row.label;
    case TintRole:
        return row.tint;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> UsageStatTileModel::roleNames() const
{
    return { { TileIDRole, "tileId" }, { ValueRole, "value" }, { LabelRole, "label" }, { TintRole, "tint" },
        { RevisionRole, "revision" } };
}
