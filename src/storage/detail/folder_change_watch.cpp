#include "storage/detail/folder_change_watch.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Every change of an entry of the folder, or of the content or times of a file in it.
constexpr uint32_t watchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A share of the user's watches that others (editors, file managers) need too.
constexpr qsizetype maximumWatches = 8192;

// File systems on which every change passes through this kernel's file system layer.
bool isLocalFileSystem(long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

FolderChangeWatch &FolderChangeWatch::instance()
{
    static FolderChangeWatch watch;
    return watch;
}

FolderChangeWatch::FolderChangeWatch()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{ }

FolderChangeWatch::~FolderChangeWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderChangeWatch::watchable(const QString &path)
{
    struct statfs status {
    };
    return ::statfs(QFile::encodeName(path).constData(), &status) == 0 && isLocalFileSystem(long(status.f_type));
}

std::optional<FolderChangeWatch::Mark> FolderChangeWatch::watch(const QString &path)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_folders.size() >= maximumWatches)
            return std::nullopt;
        if (const auto found = m_folders.constFind(path); found != m_folders.constEnd())
            return Mark{ found->watch, found->changes };
    }
    // The calls into the kernel, outside the lock: the walks of many folders watch them at once.
    if (!watchable(path))
        return std::nullopt;
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), watchedEvents);
    if (watch < 0)
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_folders.constFind(path); found != m_folders.constEnd())
        return Mark{ found->watch, found->changes }; // watched meanwhile by another walk
    // The same folder under another path (a link) shares the kernel's watch: one path per watch.
    if (m_paths.contains(watch))
        return std::nullopt;
    const Folder folder{ watch, m_nextChange++ };
    m_folders.insert(path, folder);
    m_paths.insert(watch, path);
    return Mark{ folder.watch, folder.changes };
}

void FolderChangeWatch::readEvents()
{
    const std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // EAGAIN: nothing more queued
        for (ssize_t offset = 0; offset < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                dropAll();
                continue;
            }
            const auto path = m_paths.constFind(event->wd);
            if (path == m_paths.constEnd())
                continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder is gone or elsewhere: its path is watched afresh when walked again.
                if (!(event->mask & IN_IGNORED))
                    ::inotify_rm_watch(m_fd, event->wd);
                m_folders.remove(*path);
                m_paths.erase(path);
                continue;
            }
            m_folders[*path].changes = m_nextChange++;
        }
    }
}

bool FolderChangeWatch::unchanged(const QString &path, const Mark &mark)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_folders.constFind(path);
    return found != m_folders.constEnd() && found->watch == mark.watch && found->changes == mark.changes;
}

// Events were lost: no folder can be taken to be unchanged. The watches go too, and with them
// the kernel's queue of their events.
void FolderChangeWatch::dropAll()
{
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        ::inotify_rm_watch(m_fd, it.key());
    m_folders.clear();
    m_paths.clear();
}
