#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The cards of the recent-chats panel, in the panel's order, keyed by item id: a new list changes
// only the cards that differ (one card when one run changes state). Roles: "itemId", "title" (as
// shown), "folderTitle", "age" ("5m"), "status" (a ChatDeckCardModel.Status value), "energyTint"
// ("blue" or "purple"), "isCurrent", "isThread", "imagePaths", "showsPeek", "cardHeight",
// "glowColor" (transparent for none), "accessibleLabel", "accessibleValue", "toolTip",
// "lastMessageAt" (ms since the epoch, the key of the card's image refresh), "revision".
class NotchPanelCardModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id;
        int revision = 0;
        QString title;
        QString folderTitle;
        QString age;
        int status = 0;
        QString energyTint;
        bool isCurrent = false;
        bool isThread = false;
        QStringList imagePaths;
        bool showsPeek = false;
        double cardHeight = 0;
        QColor glowColor;
        QString accessibleLabel;
        QString accessibleValue;
        QString toolTip;
        qint64 lastMessageAt = 0;

        bool operator==(const Row &) const = default;
    };

    enum Role {
        ItemIDRole = Qt::UserRole + 1,
        TitleRole,
        FolderTitleRole,
        AgeRole,
        StatusRole,
        EnergyTintRole,
        IsCurrentRole,
        IsThreadRole,
        ImagePathsRole,
        ShowsPeekRole,
        CardHeightRole,
        GlowColorRole,
        AccessibleLabelRole,
        AccessibleValueRole,
        ToolTipRole,
        LastMessageAtRole,
        RevisionRole,
    };

    explicit NotchPanelCardModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows.rows(); }
    // The row of a card; -1 when it is not shown.
    Q_INVOKABLE int rowOfItem(const QString &itemID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    KeyedRowList<Row> m_rows;
};
