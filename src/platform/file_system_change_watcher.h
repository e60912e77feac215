#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

// Tells its owner, at most once per quiet interval, that one file changed on disk: written,
// extended, its attributes changed, renamed away, replaced by a rename, deleted or created.
//
// It watches the file and the file's folder through inotify on a thread of its own (the watcher's
// queue): the folder watch sees the file appear again after a delete or a replace, and the file
// watch then moves to whatever file stands at the path. A burst of events gives one call of
// `onChange`, `debounce` after the burst's last event (trailing edge).
//
// `onChange` runs on the watcher's thread, never on the caller's: an owner that touches GUI state
// hops to the GUI thread itself, and must not block the watcher's thread for long. start() and
// stop() are synchronous: when they return, watching has begun or ended, and after stop() returns
// no call arrives until the watcher is started again. A change handler may stop its own watcher
// (the stop then runs inline). Destroying the watcher stops it.
class FileSystemChangeWatcher
{
public:
    FileSystemChangeWatcher(QString path, std::chrono::nanoseconds debounce, std::function<void()> onChange);
    ~FileSystemChangeWatcher();
    FileSystemChangeWatcher(const FileSystemChangeWatcher &) = delete;
    FileSystemChangeWatcher &operator=(const FileSystemChangeWatcher &) = delete;

    const QString &path() const { return m_path; }

    // Begins watching; does nothing when already started. A folder that does not exist leaves the
    // watcher silent; a file that does not exist yet is picked up when it is created.
    void start();
    // Ends watching and drops a pending call; safe at any time, any number of times.
    void stop();

    // For tests: whether the file and its folder are watched right now, the device and inode of
    // the watched file, and whether a call waits for its quiet interval. Every event of a change
    // made before the query has been read by then.
    struct Watches {
        bool file = false;
        bool folder = false;
        std::optional<std::pair<dev_t, ino_t>> fileIdentity;
        bool callPending = false;
    };
    Watches watches();

private:
    struct Queue;
    const QString m_path;
    std::shared_ptr<Queue> m_queue; // shared with the watcher's thread, which may outlive this object
};
