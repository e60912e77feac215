#pragma once

#include "model/git_records.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The diff panel's file rows, by path: every changed file and whether its row is open.
class DiffFileListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by DiffPanelModel")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        DisplayPathRole, // "old → new" for a rename, else the path
        AdditionsTextRole, // "+3", or empty
        DeletionsTextRole, // "-2", or empty
        IsExpandedRole,
        IsBinaryRole, // git compares the file as bytes: no line rows, no counts shown
        IsConflictedRole, // unmerged: marked in conflict instead of its counts
        RevisionRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setFiles(const QList<GitDiffFile> &files, const QSet<QString> &expandedPaths);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct KeyedRows;
    struct Row {
        QString id; // the path
        int revision = 0;
        QString displayPath;
        QString additionsText;
        QString deletionsText;
        bool isExpanded = false;
        bool isBinary = false;
        bool isConflicted = false;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};
