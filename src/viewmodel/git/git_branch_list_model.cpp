#include "viewmodel/git/git_branch_list_model.h"

#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/git/github_sheet_rules.h"

void GitBranchListModel::setBranches(const QList<GitBranch> &branches, const QString &branchName)
{
    QList<Row> next;
    next.reserve(branches.size());
    for (const GitBranch &branch : branches)
        next.append({ branch.name, 0, GitHubSheetRules::isCurrentBranch(branch, branchName) });
    KeyedRows::apply(*this, m_rows, std::move(next));
}

int GitBranchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GitBranchListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.id;
    case IsCurrentRole:
        return row.isCurrent;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> GitBranchListModel::roleNames() const
{
    return { { NameRole, "name" }, { IsCurrentRole, "isCurrent" }, { RevisionRole, "revision" } };
}
