#include "viewmodel/git/git_commit_list_model.h"

#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/git/version_history_rules.h"

void GitCommitListModel::setCommits(const QList<GitCommit> &commits)
{
    QList<Row> next;
    next.reserve(commits.size());
    for (const GitCommit &commit : commits)
        next.append({ commit.hash, 0, commit.shortHash, commit.subject, VersionHistoryRules::authorLine(commit) });
    KeyedRows::apply(*this, m_rows, std::move(next));
}

int GitCommitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GitCommitListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case HashRole:
        return row.id;
    case ShortHashRole:
        return row.shortHash;
    case SubjectRole:
        return row.subject;
    case AuthorLineRole:
        return row.authorLine;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> GitCommitListModel::roleNames() const
{
    return { { HashRole, "hash" }, { ShortHashRole, "shortHash" }, { SubjectRole, "subject" },
        { AuthorLineRole, "authorLine" }, { RevisionRole, "revision" } };
}
