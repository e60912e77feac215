#include "full_disk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

struct Disk {
    std::string folder; // canonical, with a trailing '/'; empty: no full disk
    qint64 freeBytes = 0;
    FullDisk::Kind kind = FullDisk::Kind::ShortWrites;
    std::unordered_map<int, qint64> unsynced; // LostWriteBack: bytes in the page cache, by descriptor
};

std::mutex &diskLock()
{
    static std::mutex lock;
    return lock;
}

Disk &disk()
{
    static Disk state;
    return state;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void *, size_t);
using SyncFunction = int (*)(int);

bool isOnDisk(const Disk &state, int fd)
{
    struct stat status {
    };
    if (state.folder.empty() || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    return length > 0 && std::string_view(path, static_cast<size_t>(length)).starts_with(state.folder);
}

// The data of the descriptor reaches the disk, or is lost when it does not fit.
bool writeBack(Disk &state, int fd)
{
    const auto pending = state.unsynced.find(fd);
    if (pending == state.unsynced.end())
        return true;
    const qint64 bytes = pending->second;
    state.unsynced.erase(pending);
    if (bytes <= state.freeBytes) {
        state.freeBytes -= bytes;
        return true;
    }
    ::ftruncate(fd, 0);
    return false;
}

int syncThrough(int fd, SyncFunction sync)
{
    {
        const std::lock_guard locker(diskLock());
        if (!writeBack(disk(), fd)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return sync(fd);
}

} // namespace

namespace FullDisk {

void fill(const QString &folder, qint64 freeBytes, Kind kind)
{
    const std::lock_guard locker(diskLock());
    disk() = { QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString() + '/', freeBytes, kind, {} };
}

void clear()
{
    const std::lock_guard locker(diskLock());
    disk() = {};
}

} // namespace FullDisk

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto realWrite = next<WriteFunction>("write");
    size_t allowed = size;
    {
        const std::lock_guard locker(diskLock());
        Disk &state = disk();
        if (size > 0 && isOnDisk(state, fd)) {
            if (state.kind == FullDisk::Kind::LostWriteBack) {
                state.unsynced[fd] += static_cast<qint64>(size);
            } else if (state.freeBytes == 0) {
                errno = ENOSPC;
                return -1;
            } else {
                allowed = static_cast<size_t>(std::min<qint64>(static_cast<qint64>(size), state.freeBytes));
                state.freeBytes -= static_cast<qint64>(allowed);
            }
        }
    }
    return realWrite(fd, data, allowed);
}

extern "C" int fsync(int fd)
{
    static const auto realSync = next<SyncFunction>("fsync");
    return syncThrough(fd, realSync);
}

extern "C" int fdatasync(int fd)
{
    static const auto realSync = next<SyncFunction>("fdatasync");
    return syncThrough(fd, realSync);
}

// Data never synced is written back after the close, and lost there when it does not fit.
extern "C" int close(int fd)
{
    static const auto realClose = next<SyncFunction>("close");
    {
        const std::lock_guard locker(diskLock());
        writeBack(disk(), fd);
    }
    return realClose(fd);
}
