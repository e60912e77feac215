#include "viewmodel/chats/chat_deck_card_model.h"

ChatDeckCardModel::ChatDeckCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ChatDeckCardModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int ChatDeckCardModel::rowOfItem(const QString &itemID) const
{
    return m_rows.rowOf(itemID);
}

int ChatDeckCardModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant ChatDeckCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemIDRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case FolderTitleRole:
        return row.folderTitle;
    case AgeRole:
        return row.age;
    case PreviewTextRole:
        return row.previewText;
    case IsDraftPreviewRole:
        return row.isDraftPreview;
    case StatusRole:
        return row.status;
    case StatusTitleRole:
        return row.statusTitle;
    case ProvidersRole:
        return row.providers;
    case ProvidersLabelRole:
        return row.providersLabel;
    case PeekPathsRole:
        return row.peekPaths;
    case IsThreadRole:
        return row.isThread;
    case CanArchiveRole:
        return row.canArchive;
    case EnergyTintRole:
        return row.energyTint;
    case IsHeroRole:
        return row.isHero;
    case IsFocusedRole:
        return row.isFocused;
    case AccessibleLabelRole:
        return row.accessibleLabel;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatDeckCardModel::roleNames() const
{
    return {
        { ItemIDRole, "itemId" },
        { TitleRole, "title" },
        { FolderTitleRole, "folderTitle" },
        { AgeRole, "age" },
        { PreviewTextRole, "previewText" },
        { IsDraftPreviewRole, "isDraftPreview" },
        { StatusRole, "status" },
        { StatusTitleRole, "statusTitle" },
        { ProvidersRole, "providers" },
        { ProvidersLabelRole, "providersLabel" },
        { PeekPathsRole, "peekPaths" },
        { IsThreadRole, "isThread" },
        { CanArchiveRole, "canArchive" },
        { EnergyTintRole, "energyTint" },
        { IsHeroRole, "isHero" },
        { IsFocusedRole, "isFocused" },
        { AccessibleLabelRole, "accessibleLabel" },
        { RevisionRole, "revision" },
    };
}
