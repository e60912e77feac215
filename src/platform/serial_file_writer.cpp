#include "platform/serial_file_writer.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace {

struct WriterRegistry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<SerialFileWriter>> writers;
};

WriterRegistry &registry()
{
    // Destroyed at exit after main() returns: each writer then finishes its pending write.
    static WriterRegistry instance;
    return instance;
}

} // namespace

SerialFileWriter &SerialFileWriter::forFile(const QString &path)
{
    WriterRegistry &all = registry();
    const std::lock_guard lock(all.mutex);
    auto &writer = all.writers[path];
    if (!writer)
        writer = std::make_shared<SerialFileWriter>(path);
    return *writer;
}

void SerialFileWriter::flushAll()
{
    QList<std::shared_ptr<SerialFileWriter>> writers;
    {
        WriterRegistry &all = registry();
        const std::lock_guard lock(all.mutex);
        writers = all.writers.values();
    }
    for (const auto &writer : writers)
        writer->flush();
}

SerialFileWriter::SerialFileWriter(QString path, std::chrono::milliseconds firstRetry)
    : m_path(std::move(path))
    , m_firstRetry(firstRetry)
    , m_retryDelay(firstRetry)
    , m_thread([this] { run(); })
{ }

SerialFileWriter::~SerialFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (!m_pending && m_failed)
            m_pending = std::move(m_failed);
        m_failed.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialFileWriter::submit(Write write)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending || m_failed)
            ++m_replaced;
        m_failed.reset();
        m_pending = std::move(write);
    }
    m_wake.notify_one();
}

void SerialFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    if (!m_pending && m_failed) {
        m_pending = std::move(m_failed);
        m_failed.reset();
        m_wake.notify_one();
    }
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

int SerialFileWriter::completedWrites() const
{
    const std::lock_guard lock(m_mutex);
    return m_completed;
}

int SerialFileWriter::replacedWrites() const
{
    const std::lock_guard lock(m_mutex);
    return m_replaced;
}

bool SerialFileWriter::lastWriteFailed() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed.has_value();
}

void SerialFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_failed && !m_pending && !m_stopping) {
            m_wake.wait_until(lock, m_retryAt, [this] { return m_pending || m_stopping; });
            if (!m_pending && m_failed && std::chrono::steady_clock::now() >= m_retryAt) {
                m_pending = std::move(m_failed);
                m_failed.reset();
            }
            continue;
        }
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping with nothing left to write
        Write write = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const bool written = write();
        lock.lock();
        m_writing = false;
        ++m_completed;
        if (written) {
            m_retryDelay = m_firstRetry;
        } else if (!m_pending && !m_stopping) {
            // Kept for a retry, unless a newer snapshot came meanwhile.
            m_failed = std::move(write);
            m_retryAt = std::chrono::steady_clock::now() + m_retryDelay;
            m_retryDelay = std::min(m_retryDelay * 2, retryDelayLimit);
        }
        if (!m_pending)
            m_idle.notify_all();
    }
}
