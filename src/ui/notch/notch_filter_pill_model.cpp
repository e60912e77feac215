#include "ui/notch/notch_filter_pill_model.h"

#include "viewmodel/base/keyed_rows.h"

NotchFilterPillModel::NotchFilterPillModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void NotchFilterPillModel::setRows(QList<Row> rows)
{
    const int before = rowCount();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (rowCount() != before)
        Q_EMIT countChanged();
}

int NotchFilterPillModel::rowOfPill(const QString &pillID) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == pillID)
            return int(row);
    }
    return -1;
}

int NotchFilterPillModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotchFilterPillModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case PillIDRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case HelpRole:
        return row.help;
    case IsSelectedRole:
        return row.isSelected;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotchFilterPillModel::roleNames() const
{
    return { { PillIDRole, "pillId" }, { TitleRole, "title" }, { HelpRole, "help" }, { IsSelectedRole, "isSelected" },
        { RevisionRole, "revision" } };
}
