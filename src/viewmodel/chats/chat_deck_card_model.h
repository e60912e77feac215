#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The cards the deck's grid shows, in the deck's order, keyed by item id: a new list changes only
// the cards that differ. Roles: "itemId", "title" (as shown), "folderTitle", "age" ("5m"),
// "previewText", "isDraftPreview", "status" (a Status value), "statusTitle", "providers" (raw
// provider names, each once), "providersLabel", "peekPaths", "isThread", "canArchive",
// "energyTint" ("blue", "purple", or empty without a run), "isHero", "isFocused",
// "accessibleLabel", "revision".
class ChatDeckCardModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // ChatDeckStatus as QML reads it.
    enum Status { Working, NeedsResponse, NeedsApproval, Completed, Interrupted, Done };
    Q_ENUM(Status)

    struct Row {
        QString id;
        int revision = 0;
        QString title;
        QString folderTitle;
        QString age;
        QString previewText;
        bool isDraftPreview = false;
        int status = Done;
        QString statusTitle;
        QStringList providers;
        QString providersLabel;
        QStringList peekPaths;
        bool isThread = false;
        bool canArchive = false;
        QString energyTint;
        bool isHero = false;
        bool isFocused = false;
        QString accessibleLabel;

        bool operator==(const Row &) const = default;
    };

    enum Role {
        ItemIDRole = Qt::UserRole + 1,
        TitleRole,
        FolderTitleRole,
        AgeRole,
        PreviewTextRole,
        IsDraftPreviewRole,
        StatusRole,
        StatusTitleRole,
        ProvidersRole,
        ProvidersLabelRole,
        PeekPathsRole,
        IsThreadRole,
        CanArchiveRole,
        EnergyTintRole,
        IsHeroRole,
        IsFocusedRole,
        AccessibleLabelRole,
        RevisionRole,
    };

    explicit ChatDeckCardModel(QObject *parent = nullptr);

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
