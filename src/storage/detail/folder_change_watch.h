#pragma once

// Internal to the storage area: which folders of the history changed since a walk read them, told
// by the kernel (inotify) rather than found by a stat of every file in them. A folder's watch
// reports entries added, removed or renamed, and every file in it written, truncated or given new
// times, so a walk of folders none of whose watches reported anything since can be used again as
// it stands. Only file systems whose changes all pass through this kernel are watched (not network
// or FUSE ones), and a lost event (the kernel's queue overflowed) counts as a change everywhere.

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <utility>

class FolderChangeWatch
{
public:
    // The state of one folder's watch when a walk read the folder.
    struct Mark {
        int watch = -1;
        quint64 changes = 0;
        friend bool operator==(const Mark &, const Mark &) = default;
    };

    static FolderChangeWatch &instance();

    FolderChangeWatch();
    ~FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch &) = delete;
    FolderChangeWatch &operator=(const FolderChangeWatch &) = delete;

    // Starts watching the folder, before it is read, and gives the mark that stays the same while
    // nothing changes in it; absent when it cannot be watched (its walk is then not to be reused).
    std::optional<Mark> watch(const QString &path);

    // Takes in the events the kernel has queued so far: every change made before this call is
    // reflected in unchanged() after it.
    void readEvents();

    // Whether nothing changed in the folder since it was marked (as of the last readEvents()).
    bool unchanged(const QString &path, const Mark &mark);

private:
    struct Folder {
        int watch = -1;
        quint64 changes = 0;
    };
    bool watchable(const QString &path);
    void dropAll();

    std::mutex m_mutex;
    int m_fd = -1;
    QHash<QString, Folder> m_folders;
    QHash<int, QString> m_paths; // of each watch
    quint64 m_nextChange = 1; // marks never repeat, also after a watch is dropped and added again
};

// The folders one walk read, each marked before it was read; the walk can be used again while
// none of them changed. A walk that read a folder that cannot be watched, or that followed a link
// (whose target's changes its folder's watch does not see), cannot.
class WalkMarks
{
public:
    void watch(const QString &path)
    {
        if (!m_reusable)
            return;
        if (const auto mark = FolderChangeWatch::instance().watch(path))
            m_marks.append({ path, *mark });
        else
            m_reusable = false;
    }
    // A walk that took an entry the watches may not see change (a link, an entry of unknown type).
    void require(bool seen) { m_reusable = m_reusable && seen; }

    bool reusable() const { return m_reusable; }
    bool unchanged() const
    {
        for (const auto &[path, mark] : m_marks) {
            if (!FolderChangeWatch::instance().unchanged(path, mark))
                return false;
        }
        return true;
    }

private:
    QList<std::pair<QString, FolderChangeWatch::Mark>> m_marks;
    bool m_reusable = true;
};

// Walks kept by the folder walked, for as long as the folders they read stay unchanged.
template <class Walk> class KeptWalks
{
public:
    // Call FolderChangeWatch::readEvents() first.
    std::optional<Walk> find(const QString &path) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_walks.constFind(path);
        if (found == m_walks.constEnd() || !found->marks.unchanged())
            return std::nullopt;
        return found->walk;
    }

    void keep(const QString &path, const WalkMarks &marks, const Walk &walk)
    {
        const std::lock_guard lock(m_mutex);
        if (marks.reusable())
            m_walks.insert(path, { marks, walk });
        else
            m_walks.remove(path);
    }

private:
    struct Kept {
        WalkMarks marks;
        Walk walk;
    };
    mutable std::mutex m_mutex;
    QHash<QString, Kept> m_walks;
};
