#pragma once

#include "model/git_records.h"
#include "viewmodel/git/diff_file_patch.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

// The diff panel's file rows, by path: every changed file, whether its row is open and the file's
// patch (which the diff panel's model owns).
class DiffFileListModel : public QAbstractListModel
{
    Q_OBJECT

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
        PatchRole, // the DiffFilePatch of the file
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // `patches` holds one for each file.
    void setFiles(const QList<GitDiffFile> &files, const QSet<QString> &expandedPaths,
        const QHash<QString, DiffFilePatch *> &patches = {});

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
        DiffFilePatch *patch = nullptr;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
};
