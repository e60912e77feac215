#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class NotchChatPreviewViewModel;

// The circles of the notch pill, in the pill's order, keyed by chat id: a new list changes only
// the circles that differ, and hovering one circle changes that row alone. Roles: "chatId",
// "monogram", "title" (as shown), "accessibleLabel", "status" (a ChatDeckCardModel.Status value),
// "badge" (a Badge value), "energyTint" ("blue" or "purple"), "isHovering", "showsPreview",
// "showsDismissControl", "previewHeight", "preview" (its NotchChatPreviewViewModel while shown, else
// null), "revision".
class NotchFloatingChatModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // The small mark on a circle's rim.
    enum Badge { NoBadge, CompletedBadge, ApprovalBadge, ResponseBadge };
    Q_ENUM(Badge)

    struct Row {
        QString id;
        int revision = 0;
        QString monogram;
        QString title;
        QString accessibleLabel;
        int status = 0;
        int badge = NoBadge;
        QString energyTint;
        bool isHovering = false;
        bool showsPreview = false;
        bool showsDismissControl = false;
        double previewHeight = 184;
        QPointer<NotchChatPreviewViewModel> preview;

        bool operator==(const Row &) const = default;
    };

    enum Role {
        ChatIDRole = Qt::UserRole + 1,
        MonogramRole,
        TitleRole,
        AccessibleLabelRole,
        StatusRole,
        BadgeRole,
        EnergyTintRole,
        IsHoveringRole,
        ShowsPreviewRole,
        ShowsDismissControlRole,
        PreviewHeightRole,
        PreviewRole,
        RevisionRole,
    };

    explicit NotchFloatingChatModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    int rowOfChat(const QString &chatID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    QList<Row> m_rows;
};
