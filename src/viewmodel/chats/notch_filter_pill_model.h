#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

// The recent-chats panel's filter pills: "All", then a pill per offered status, then a pill per
// folder, keyed by the pill's identity ("all", "status:<title>", the folder's project path). Roles:
// "pillId", "title", "help" (its tool tip and accessible description), "isSelected", "revision".
class NotchFilterPillModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id;
        int revision = 0;
        QString title;
        QString help;
        bool isSelected = false;

        bool operator==(const Row &) const = default;
    };

    enum Role { PillIDRole = Qt::UserRole + 1, TitleRole, HelpRole, IsSelectedRole, RevisionRole };

    explicit NotchFilterPillModel(QObject *parent = nullptr);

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
