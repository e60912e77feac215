#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes one file in the background, one write at a time, the latest snapshot winning: a write
// submitted while an earlier one still waits replaces it, so a burst of changes costs one write of
// the last state. The caller never waits for the disk.
//
// There is one writer per file for the whole process (forFile), so two windows saving the same file
// are serialised too. A write is a function that captures its snapshot by value and writes it
// atomically (QSaveFile, JsonFile::write); it runs on the writer's own thread.
class SerialFileWriter
{
public:
    using Write = std::function<void()>;

    // The writer of the file at `path` (an absolute path); made on first use, kept until exit.
    static SerialFileWriter &forFile(const QString &path);

    // Waits until every writer has nothing left to write: before the process exits, and in tests.
    static void flushAll();

    explicit SerialFileWriter(QString path);
    ~SerialFileWriter(); // writes what is pending, then stops
    SerialFileWriter(const SerialFileWriter &) = delete;
    SerialFileWriter &operator=(const SerialFileWriter &) = delete;

    const QString &path() const { return m_path; }

    // Queues the write in place of any write that has not started yet. Any thread.
    void submit(Write write);

    // Blocks until the pending write (if any) and the one running (if any) are done.
    void flush();

    // How many writes ran, and how many were replaced before they ran (for tests).
    int completedWrites() const;
    int replacedWrites() const;

private:
    void run();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Write> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    int m_completed = 0;
    int m_replaced = 0;
    std::thread m_thread;
};
