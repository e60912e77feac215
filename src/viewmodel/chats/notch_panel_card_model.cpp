#include "viewmodel/chats/notch_panel_card_model.h"

NotchPanelCardModel::NotchPanelCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void NotchPanelCardModel::setRows(QList<Row> rows)
{
    if (m_rows.set(*this, std::move(rows)))
        Q_EMIT countChanged();
}

int NotchPanelCardModel::rowOfItem(const QString &itemID) const
{
    return m_rows.rowOf(itemID);
}

int NotchPanelCardModel::rowCount(const QModelIndex &parent) const
{
    return m_rows.count(parent);
}

QVariant NotchPanelCardModel::data(const QModelIndex &index, int role) const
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
    case StatusRole:
        return row.status;
    case EnergyTintRole:
        return row.energyTint;
    case IsCurrentRole:
        return row.isCurrent;
    case IsThreadRole:
        return row.isThread;
    case ImagePathsRole:
        return row.imagePaths;
    case ShowsPeekRole:
        return row.showsPeek;
    case CardHeightRole:
        return row.cardHeight;
    case GlowColorRole:
        return row.glowColor.isValid() ? row.glowColor : QColor(Qt::transparent);
    case AccessibleLabelRole:
        return row.accessibleLabel;
    case AccessibleValueRole:
        return row.accessibleValue;
    case ToolTipRole:
        return row.toolTip;
    case LastMessageAtRole:
        return double(row.lastMessageAt);
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotchPanelCardModel::roleNames() const
{
    return {
        { ItemIDRole, "itemId" },
        { TitleRole, "title" },
        { FolderTitleRole, "folderTitle" },
        { AgeRole, "age" },
        { StatusRole, "status" },
        { EnergyTintRole, "energyTint" },
        { IsCurrentRole, "isCurrent" },
        { IsThreadRole, "isThread" },
        { ImagePathsRole, "imagePaths" },
        { ShowsPeekRole, "showsPeek" },
        { CardHeightRole, "cardHeight" },
        { GlowColorRole, "glowColor" },
        { AccessibleLabelRole, "accessibleLabel" },
        { AccessibleValueRole, "accessibleValue" },
        { ToolTipRole, "toolTip" },
        { LastMessageAtRole, "lastMessageAt" },
        { RevisionRole, "revision" },
    };
}
