#include "platform/serial_file_writer.h"

#include <QHash>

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

SerialFileWriter::SerialFileWriter(QString path)
    : m_path(std::move(path))
    , m_thread([this] { run(); })
{ }

SerialFileWriter::~SerialFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialFileWriter::submit(Write write)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending)
            ++m_replaced;
        m_pending = std::move(write);
    }
    m_wake.notify_one();
}

void SerialFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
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

void SerialFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping with nothing left to write
        Write write = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        write();
        lock.lock();
        m_writing = false;
        ++m_completed;
        if (!m_pending)
            m_idle.notify_all();
    }
}
