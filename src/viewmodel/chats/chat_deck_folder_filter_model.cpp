#include "viewmodel/chats/chat_deck_folder_filter_model.h"

ChatDeckFolderFilterModel::ChatDeckFolderFilterModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ChatDeckFolderFilterModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int ChatDeckFolderFilterModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant ChatDeckFolderFilterModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case FilterIDRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case IsSelectedRole:
        return row.isSelected;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatDeckFolderFilterModel::roleNames() const
{
    return { { FilterIDRole, "filterId" }, { TitleRole, "title" }, { IsSelectedRole, "isSelected" },
        { RevisionRole, "revision" } };
}
