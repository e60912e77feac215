#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The tiles of a dashboard grid (the overview, the cost summary), keyed by their caption, which is
// their identity: a new figure changes its tile's row in place, so the tile on screen stays and
// rolls its figure over. Roles: "tileId", "value", "label", "tint" (a "#rrggbb" colour), "revision".
class UsageStatTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by UsageDashboardViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id;
        int revision = 0;
        QString value;
        QString label;
        QString tint;

        bool operator==(const Row &) const = default;
    };

    enum Role { TileIDRole = Qt::UserRole + 1, ValueRole, LabelRole, TintRole, RevisionRole };

    explicit UsageStatTileModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows.rows(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;
    KeyedRowList<Row> m_rows;
};
