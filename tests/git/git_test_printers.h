#pragma once

#include "git/git_repository_service.h"
#include "model/git_records.h"
#include "qt_test_printers.h"

#include <ostream>

// Readable failure messages for the git records.
inline void PrintTo(const GitDiffFile &file, std::ostream *out)
{
    *out << file.path.toStdString() << " +" << file.additions << " -" << file.deletions
         << (file.isBinary ? " binary" : "") << (file.isUntracked ? " untracked" : "");
}

inline void PrintTo(const GitBranch &branch, std::ostream *out)
{
    *out << branch.name.toStdString() << (branch.isCurrent ? " (current)" : "");
}

inline void PrintTo(const GitCommit &commit, std::ostream *out)
{
    *out << QStringList{ commit.hash, commit.shortHash, commit.dateText, commit.author, commit.subject }
                .join(u" | ")
                .toStdString();
}

inline void PrintTo(const GitChangeSummary &summary, std::ostream *out)
{
    *out << summary.files << " files +" << summary.additions << " -" << summary.deletions;
}

inline void PrintTo(const GitPushAvailability &push, std::ostream *out)
{
    *out << "available " << push.isAvailable << ", upstream " << push.hasUpstream << ", remote "
         << push.remoteName.value_or(QStringLiteral("-")).toStdString() << ", reason "
         << push.reason.value_or(QStringLiteral("-")).toStdString();
}

template <typename T> void printList(const QList<T> &values, std::ostream *out)
{
    *out << '[';
    for (const T &value : values) {
        PrintTo(value, out);
        *out << "; ";
    }
    *out << ']';
}

namespace GitRepositoryService {
inline void PrintTo(const RepositorySnapshot &snapshot, std::ostream *out)
{
    *out << "\n  root " << snapshot.repositoryRoot.toStdString() << "\n  branch " << snapshot.branchName.toStdString()
         << "\n  branches ";
    printList(snapshot.localBranches, out);
    *out << "\n  staged ";
    ::PrintTo(snapshot.stagedSummary, out);
    *out << "\n  unstaged ";
    ::PrintTo(snapshot.unstagedSummary, out);
    *out << "\n  push ";
    ::PrintTo(snapshot.pushAvailability, out);
    *out << "\n  gh " << snapshot.isGitHubCLIInstalled << "\n  commits ";
    printList(snapshot.commits, out);
    *out << "\n  files ";
    printList(snapshot.diffFiles, out);
    *out << "\n  merge " << snapshot.merge.inProgress << " "
         << snapshot.merge.unmergedPaths.join(u", "_qs).toStdString();
}
} // namespace GitRepositoryService
