#pragma once

#include "viewmodel/base/keyed_row_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

// The deck's folder pills after "All", latest activity first, keyed by project path. Roles:
// "filterId" (the project path), "title", "isSelected", "revision".
class ChatDeckFolderFilterModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Row {
        QString id;
        int revision = 0;
        QString title;
        bool isSelected = false;

        bool operator==(const Row &) const = default;
    };

    enum Role { FilterIDRole = Qt::UserRole + 1, TitleRole, IsSelectedRole, RevisionRole };

    explicit ChatDeckFolderFilterModel(QObject *parent = nullptr);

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
