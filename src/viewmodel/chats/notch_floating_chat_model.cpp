#include "viewmodel/chats/notch_floating_chat_model.h"

#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"

NotchFloatingChatModel::NotchFloatingChatModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void NotchFloatingChatModel::setRows(QList<Row> rows)
{
    const int before = rowCount();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (rowCount() != before)
        Q_EMIT countChanged();
}

int NotchFloatingChatModel::rowOfChat(const QString &chatID) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == chatID)
            return int(row);
    }
    return -1;
}

int NotchFloatingChatModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotchFloatingChatModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ChatIDRole:
        return row.id;
    case MonogramRole:
        return row.monogram;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case AccessibleLabelRole:
        return row.accessibleLabel;
    case StatusRole:
        return row.status;
    case BadgeRole:
        return row.badge;
    case EnergyTintRole:
        return row.energyTint;
    case IsHoveringRole:
        return row.isHovering;
    case ShowsPreviewRole:
        return row.showsPreview;
    case ShowsDismissControlRole:
        return row.showsDismissControl;
    case PreviewHeightRole:
        return row.previewHeight;
    case PreviewRole:
        return QVariant::fromValue(row.preview.data());
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotchFloatingChatModel::roleNames() const
{
    return {
        { ChatIDRole, "chatId" },
        { MonogramRole, "monogram" },
        { TitleRole, "title" },
        { AccessibleLabelRole, "accessibleLabel" },
        { StatusRole, "status" },
        { BadgeRole, "badge" },
        { EnergyTintRole, "energyTint" },
        { IsHoveringRole, "isHovering" },
        { ShowsPreviewRole, "showsPreview" },
        { ShowsDismissControlRole, "showsDismissControl" },
        { PreviewHeightRole, "previewHeight" },
        { PreviewRole, "preview" },
        { RevisionRole, "revision" },
    };
}
