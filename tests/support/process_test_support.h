#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

// Lines handed to a handler from a reader thread, read by the test's thread.
class LineSink
{
public:
    auto handler()
    {
        return [this](QByteArrayView line) {
            const QMutexLocker locker(&m_lock);
            m_lines.append(QString::fromUtf8(line));
        };
    }
    QStringList lines() const
    {
        const QMutexLocker locker(&m_lock);
        return m_lines;
    }

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};

// Whether a process still runs: it exists and is not a zombie waiting for a parent to reap it.
inline bool processIsAlive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto afterName = content.rfind(')');
    return afterName == std::string::npos || afterName + 2 >= content.size() || content[afterName + 2] != 'Z';
}

// Whether the process is gone within the time: a signalled process takes a moment to die.
inline bool processEnds(pid_t pid, std::chrono::milliseconds within = std::chrono::milliseconds(1000))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (processIsAlive(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
