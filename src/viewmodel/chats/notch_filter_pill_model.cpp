#include "viewmodel/chats/notch_filter_pill_model.h"

NotchFilterPillModel::NotchFilterPillModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void NotchFilterPillModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int NotchFilterPillModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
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
