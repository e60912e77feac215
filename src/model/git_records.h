#pragma once

#include "model/model_hash.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the git service reports about a working tree, its history and its branches. These live
// only in memory and have no JSON form.

// One changed file of a diff list; identified by `path`.
struct GitDiffFile {
    QString path; // as the diff list shows it: relative to the repository root
    qint64 additions = 0;
    qint64 deletions = 0;
    // git compares the file as bytes, so it has no line rows; its counts say nothing of its size.
    bool isBinary = false;
    // Not in the index: reverting its change deletes the whole file.
    bool isUntracked = false;
    // Unmerged: a merge (or a stash pop, a cherry-pick) stopped in it for the user to resolve. Its
    // blocks cannot be staged or reverted one by one, and revert all leaves it alone.
    bool isConflicted = false;
    // Its working-tree text still holds conflict markers, by git's own check: staging it as it is
    // would mark the conflict resolved with the markers inside.
    bool holdsConflictMarkers = false;
    // A rename in the index: the path the file had before (`path` is its new one), shown as one
    // row "old → new" with the change of its lines, if any.
    std::optional<QString> originalPath;

    bool operator==(const GitDiffFile &) const = default;
};

// One commit of the history list; identified by `hash`.
struct GitCommit {
    QString hash;
    QString shortHash;
    QString dateText; // year-month-day, as git printed it
    QString author;
    QString subject; // first line of the message

    bool operator==(const GitCommit &) const = default;
};

// One local branch; identified by `name`.
struct GitBranch {
    QString name;
    bool isCurrent = false; // the branch that is checked out

    bool operator==(const GitBranch &) const = default;
};

struct GitChangeSummary {
    qint64 files = 0;
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const GitChangeSummary &) const = default;
};

// Whether the current branch can be pushed, and if not, why.
struct GitPushAvailability {
    bool isAvailable = false;
    bool hasUpstream = false;
    std::optional<QString> remoteName; // the remote a push would go to
    std::optional<QString> reason; // a sentence for the user when pushing is not available

    bool operator==(const GitPushAvailability &) const = default;
};

// The changes of one agent run, between the revisions recorded before and after it.
struct RunDiffReviewContext {
    QString runID;
    QString baselineRef;
    QString finalRef;
    QList<GitDiffFile> files;

    bool operator==(const RunDiffReviewContext &) const = default;

    // The path of every file, in order (duplicates kept).
    QStringList filePaths() const
    {
        QStringList paths;
        paths.reserve(files.size());
        for (const GitDiffFile &file : files)
            paths.append(file.path);
        return paths;
    }
};

inline size_t qHash(const GitDiffFile &file, size_t seed = 0)
{
    return ModelHash::fields(seed, file.path, file.additions, file.deletions, file.isBinary, file.isUntracked,
        file.isConflicted, file.holdsConflictMarkers, file.originalPath);
}

inline size_t qHash(const GitCommit &commit, size_t seed = 0)
{
    return ModelHash::fields(seed, commit.hash, commit.shortHash, commit.dateText, commit.author, commit.subject);
}

inline size_t qHash(const GitBranch &branch, size_t seed = 0)
{
    return ModelHash::fields(seed, branch.name, branch.isCurrent);
}

inline size_t qHash(const GitChangeSummary &summary, size_t seed = 0)
{
    return ModelHash::fields(seed, summary.files, summary.additions, summary.deletions);
}

inline size_t qHash(const GitPushAvailability &push, size_t seed = 0)
{
    return ModelHash::fields(seed, push.isAvailable, push.hasUpstream, push.remoteName, push.reason);
}

inline size_t qHash(const RunDiffReviewContext &context, size_t seed = 0)
{
    return ModelHash::fields(seed, context.runID, context.baselineRef, context.finalRef, context.files);
}
