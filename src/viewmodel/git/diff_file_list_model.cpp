#include "viewmodel/git/diff_file_list_model.h"

#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/git/diff_layout.h"

void DiffFileListModel::setFiles(
    const QList<GitDiffFile> &files, const QSet<QString> &expandedPaths, const QHash<QString, DiffFilePatch *> &patches)
{
    QList<Row> next;
    next.reserve(files.size());
    for (const GitDiffFile &file : files) {
        // A binary file's counts are git's placeholders, not lines: the row says "binary" instead. A
        // file in conflict counts its markers and the other side's lines against one side: the row
        // says "conflict".
        const bool counted = !file.isBinary && !file.isConflicted;
        next.append({ file.path, 0, DiffLayout::displayPath(file),
            counted ? DiffLayout::additionsText(file.additions) : QString(),
            counted ? DiffLayout::deletionsText(file.deletions) : QString(), expandedPaths.contains(file.path),
            file.isBinary, file.isConflicted, patches.value(file.path) });
    }
    KeyedRows::apply(*this, m_rows, std::move(next));
}

int DiffFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DiffFileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case PathRole:
        return row.id;
    case DisplayPathRole:
        return row.displayPath;
    case AdditionsTextRole:
        return row.additionsText;
    case DeletionsTextRole:
        return row.deletionsText;
    case IsExpandedRole:
        return row.isExpanded;
    case IsBinaryRole:
        return row.isBinary;
    case IsConflictedRole:
        return row.isConflicted;
    case RevisionRole:
        return row.revision;
    case PatchRole:
        return QVariant::fromValue(row.patch);
    default:
        return {};
    }
}

QHash<int, QByteArray> DiffFileListModel::roleNames() const
{
    return {
        { PathRole, "path" },
        { DisplayPathRole, "displayPath" },
        { AdditionsTextRole, "additionsText" },
        { DeletionsTextRole, "deletionsText" },
        { IsExpandedRole, "isExpanded" },
        { IsBinaryRole, "isBinary" },
        { IsConflictedRole, "isConflicted" },
        { RevisionRole, "revision" },
        { PatchRole, "patch" },
    };
}
