#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

// Writes one file in the background, one write at a time, the latest snapshot winning: a write
// submitted while an earlier one still waits replaces it, so a burst of changes costs one write of
// the last state. The caller never waits for the disk.
//
// There is one writer per file for the whole process (forFile), so two windows saving the same file
// are serialised too. A write is a function that captures its snapshot by value, writes it through
// StoreFile (which keeps the old file whole when a save fails and tells of the failure once) and
// says whether it succeeded; it runs on the writer's own thread. A write that failed is kept and
// tried again after a pause (doubling up to retryDelayLimit), unless a newer snapshot takes its place
// first; the newer one runs at once.
class SerialFileWriter
{
public:
    using Write = std::function<bool()>;

    static constexpr std::chrono::milliseconds firstRetryDelay{ 2'000 };
    static constexpr std::chrono::milliseconds retryDelayLimit{ 60'000 };

    // The writer of the file at `path` (an absolute path); made on first use, kept until exit.
    static SerialFileWriter &forFile(const QString &path);

    // Waits until every writer has nothing left to write: before the process exits, and in tests.
    // A write that failed is tried once more first.
    static void flushAll();

    explicit SerialFileWriter(QString path, std::chrono::milliseconds firstRetry = firstRetryDelay);
    ~SerialFileWriter(); // writes what is pending (a failed write once more), then stops
    SerialFileWriter(const SerialFileWriter &) = delete;
    SerialFileWriter &operator=(const SerialFileWriter &) = delete;

    const QString &path() const { return m_path; }

    // Queues the write in place of any write that has not started yet (or that failed). Any thread.
    void submit(Write write);
    // A write that cannot fail, or reports its failure itself.
    template <typename Work>
    requires std::is_void_v<std::invoke_result_t<Work &>>
    void submit(Work work)
    {
        submit(Write([work = std::move(work)]() mutable {
            work();
            return true;
        }));
    }

    // Blocks until the pending write (if any) and the one running (if any) are done; a write that
    // failed and waits for its retry is tried once more now, and stays kept if it fails again.
    void flush();

    // How many writes ran (retries included), how many were replaced before they ran or were
    // retried, and whether the last one failed (for tests).
    int completedWrites() const;
    int replacedWrites() const;
    bool lastWriteFailed() const;

private:
    void run();

    const QString m_path;
    const std::chrono::milliseconds m_firstRetry;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Write> m_pending;
    // The last write, failed: tried again at m_retryAt.
    std::optional<Write> m_failed;
    std::chrono::steady_clock::time_point m_retryAt;
    std::chrono::milliseconds m_retryDelay{};
    bool m_writing = false;
    bool m_stopping = false;
    int m_completed = 0;
    int m_replaced = 0;
    std::thread m_thread;
};
