#pragma once

#include "model/git_records.h"

#include <QAbstractListModel>
#include <QList>

// The version history sheet's commit rows, newest first, by hash.
class GitCommitListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { HashRole = Qt::UserRole + 1, ShortHashRole, SubjectRole, AuthorLineRole, RevisionRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setCommits(const QList<GitCommit> &commits);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct KeyedRows;
    struct Row {
        QString id; // the hash
        int revision = 0;
        QString shortHash;
        QString subject;
        QString authorLine;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};
