#include "platform/file_system_change_watcher.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Written, extended, attributes or link count changed, renamed away, deleted, file system gone.
constexpr uint32_t fileMask = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT;
// Entries created, deleted or renamed, and the folder itself going away.
constexpr uint32_t directoryMask
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A watch that ends with one of these no longer reports the file that stands at the path.
constexpr uint32_t fileGoneMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// The watcher's queue: a thread of its own that waits on the inotify instance and a wake-up
// descriptor for commands, and runs the debounced notification. Every member below the command
// block belongs to that thread.
struct FileSystemChangeWatcher::Queue {
    Queue(const QString &path, std::chrono::nanoseconds debounce, std::function<void()> onChange)
        : nativePath(QFile::encodeName(path))
        , nativeFolder(QFile::encodeName(QFileInfo(path).path()))
        , fileName(QFile::encodeName(QFileInfo(path).fileName()))
        , debounce(debounce)
        , onChange(std::move(onChange))
    { }

    ~Queue()
    {
        closeDescriptor(inotifyFd);
        closeDescriptor(wakeFd);
    }

    const QByteArray nativePath;
    const QByteArray nativeFolder;
    const QByteArray fileName;
    const std::chrono::nanoseconds debounce;
    const std::function<void()> onChange;

    std::mutex mutex;
    std::condition_variable commandsDone;
    std::deque<std::function<void()>> commands;
    quint64 submitted = 0;
    quint64 completed = 0;
    bool quit = false;
    std::thread thread;

    int wakeFd = -1;
    int inotifyFd = -1;
    int fileWatch = -1;
    int directoryWatch = -1;
    std::optional<std::pair<dev_t, ino_t>> fileIdentity;
    std::optional<std::chrono::steady_clock::time_point> pendingDeadline;
    bool started = false;

    bool onQueue() const { return thread.get_id() == std::this_thread::get_id(); }

    // Runs the body on the queue and waits for it; inline when the caller is the queue itself (a
    // change handler stopping its own watcher).
    void run(const std::function<void()> &body)
    {
        if (onQueue())
            return body();
        std::unique_lock lock(mutex);
        if (!thread.joinable())
            return body(); // never started: nothing runs concurrently
        const quint64 ticket = ++submitted;
        commands.push_back(body);
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
        commandsDone.wait(lock, [&] { return completed >= ticket; });
    }

    void ensureThread(const std::shared_ptr<Queue> &self)
    {
        std::lock_guard lock(mutex);
        if (thread.joinable())
            return;
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread = std::thread([self] { self->loop(); });
    }

    void loop()
    {
        for (;;) {
            timespec timeout{};
            timespec *timeoutPointer = nullptr;
            if (pendingDeadline) {
                const auto remaining
                    = std::max(std::chrono::nanoseconds::zero(), *pendingDeadline - std::chrono::steady_clock::now());
                timeout.tv_sec = static_cast<time_t>(remaining.count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(remaining.count() % 1'000'000'000);
                timeoutPointer = &timeout;
            }
            pollfd descriptors[2] = { { wakeFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 } };
            const int ready = ::ppoll(descriptors, inotifyFd >= 0 ? 2 : 1, timeoutPointer, nullptr);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0 && inotifyFd >= 0 && (descriptors[1].revents & POLLIN))
                readEvents();
            // Commands after events: a stop that arrives together with events drops what they
            // scheduled.
            if (ready > 0 && (descriptors[0].revents & POLLIN) && !runCommands())
                break;
            if (pendingDeadline && std::chrono::steady_clock::now() >= *pendingDeadline) {
                pendingDeadline.reset();
                if (started && onChange)
                    onChange();
            }
        }
    }

    // False when the queue is to end.
    bool runCommands()
    {
        quint64 counter = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd, &counter, sizeof counter);
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(commands);
        }
        for (const auto &command : batch) {
            command();
            std::lock_guard lock(mutex);
            ++completed;
        }
        commandsDone.notify_all();
        std::lock_guard lock(mutex);
        return !quit;
    }

    void startBody()
    {
        if (started)
            return;
        started = true;
        inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0)
            return; // out of inotify instances: the watcher stays silent
        installDirectoryWatch();
        installFileWatch();
    }

    void stopBody()
    {
        started = false;
        pendingDeadline.reset();
        removeFileWatch();
        removeDirectoryWatch();
        closeDescriptor(inotifyFd);
    }

    void installDirectoryWatch()
    {
        if (directoryWatch >= 0 || inotifyFd < 0)
            return;
        // A folder that cannot be watched is not tried again.
        directoryWatch = ::inotify_add_watch(inotifyFd, nativeFolder.constData(), directoryMask);
    }

    // Watches the file that stands at the path now: none when there is none, a new watch when the
    // path names another file than the one watched (replaced while the old one lives on elsewhere).
    void installFileWatch()
    {
        if (!started || inotifyFd < 0)
            return;
        struct stat status {
        };
        if (::stat(nativePath.constData(), &status) != 0) {
            removeFileWatch();
            return;
        }
        const std::pair identity{ status.st_dev, status.st_ino };
        if (fileWatch >= 0) {
            if (fileIdentity == identity)
                return;
            removeFileWatch();
        }
        const int watch = ::inotify_add_watch(inotifyFd, nativePath.constData(), fileMask);
        if (watch < 0)
            return;
        fileWatch = watch;
        fileIdentity = identity;
    }

    void removeFileWatch()
    {
        if (fileWatch >= 0 && inotifyFd >= 0)
            ::inotify_rm_watch(inotifyFd, fileWatch);
        fileWatch = -1;
        fileIdentity.reset();
    }

    void removeDirectoryWatch()
    {
        if (directoryWatch >= 0 && inotifyFd >= 0)
            ::inotify_rm_watch(inotifyFd, directoryWatch);
        directoryWatch = -1;
    }

    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
            if (length <= 0)
                return;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                handleEvent(*event);
            }
        }
    }

    void handleEvent(const inotify_event &event)
    {
        if (!started)
            return;
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were lost: look at the path again and report.
            installFileWatch();
            return scheduleChangeNotification();
        }
        if (event.wd == fileWatch && fileWatch >= 0) {
            if (event.mask & fileGoneMask) {
                // The watch moves to whatever file now stands at the path, or waits for the folder
                // watch to see one appear.
                if (event.mask & IN_IGNORED)
                    fileWatch = -1; // the kernel dropped it already
                removeFileWatch();
                installFileWatch();
            }
            return scheduleChangeNotification();
        }
        if (event.wd == directoryWatch && directoryWatch >= 0) {
            // The folder reports every entry by name; only the watched one matters.
            if (event.len > 0 && std::strcmp(event.name, fileName.constData()) != 0)
                return;
            if (event.mask & IN_IGNORED)
                directoryWatch = -1; // the folder went away
            installFileWatch();
            return scheduleChangeNotification();
        }
        // Events of a watch removed meanwhile.
    }

    // Trailing-edge debounce: every event moves the one pending call to `debounce` from now.
    void scheduleChangeNotification() { pendingDeadline = std::chrono::steady_clock::now() + debounce; }

    Watches watches()
    {
        // The events already queued come first, so a change made before the query counts.
        if (inotifyFd >= 0)
            readEvents();
        return { fileWatch >= 0, directoryWatch >= 0, fileIdentity, pendingDeadline.has_value() };
    }
};

FileSystemChangeWatcher::FileSystemChangeWatcher(
    QString path, std::chrono::nanoseconds debounce, std::function<void()> onChange)
    : m_path(std::move(path))
    , m_queue(std::make_shared<Queue>(m_path, debounce, std::move(onChange)))
{ }

FileSystemChangeWatcher::~FileSystemChangeWatcher()
{
    stop();
    {
        std::lock_guard lock(m_queue->mutex);
        if (!m_queue->thread.joinable())
            return;
        m_queue->quit = true;
    }
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(m_queue->wakeFd, &one, sizeof one);
    // A change handler that drops the last reference ends its own queue: the thread keeps the
    // queue alive and finishes the turn it is in.
    if (m_queue->onQueue())
        m_queue->thread.detach();
    else
        m_queue->thread.join();
}

void FileSystemChangeWatcher::start()
{
    m_queue->ensureThread(m_queue);
    m_queue->run([queue = m_queue.get()] { queue->startBody(); });
}

void FileSystemChangeWatcher::stop()
{
    m_queue->run([queue = m_queue.get()] { queue->stopBody(); });
}

FileSystemChangeWatcher::Watches FileSystemChangeWatcher::watches()
{
    Watches result;
    m_queue->run([&] { result = m_queue->watches(); });
    return result;
}
