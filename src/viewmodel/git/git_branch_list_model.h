#pragma once

#include "model/git_records.h"

#include <QAbstractListModel>
#include <QList>

// The GitHub sheet's branch picker rows, by branch name.
class GitBranchListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, IsCurrentRole, RevisionRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // `branchName`: the checked-out branch, which also counts a row of that name as current.
    void setBranches(const QList<GitBranch> &branches, const QString &branchName);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct KeyedRows;
    struct Row {
        QString id; // the name
        int revision = 0;
        bool isCurrent = false;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};
