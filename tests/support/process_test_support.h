#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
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
    // A process can end between the listing and this read: its file then reads as empty (a stream
    // would throw from the failed read).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const std::string content = stat.readAll().toStdString();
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

// Field `index` (1-based, as proc(5) numbers them) of a process's stat line; empty when the process
// is gone.
inline std::string statField(pid_t pid, int index)
{
    // A process can end between the listing and this read: its file then reads as empty (a stream
    // would throw from the failed read).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const std::string content = stat.readAll().toStdString();
    const auto afterName = content.rfind(')');
    if (afterName == std::string::npos)
        return {};
    std::string rest = content.substr(afterName + 2);
    for (int field = 3; field < index; ++field) {
        const auto blank = rest.find(' ');
        if (blank == std::string::npos)
            return {};
        rest.erase(0, blank + 1);
    }
    return rest.substr(0, rest.find(' '));
}

// Every running process, by id.
inline QList<pid_t> allProcesses()
{
    QList<pid_t> processes;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (numeric)
            processes.append(pid);
    }
    return processes;
}

// The living members of a process group.
inline QList<pid_t> livingGroupMembers(pid_t group)
{
    QList<pid_t> members;
    for (const pid_t pid : allProcesses()) {
        if (::getpgid(pid) == group && processIsAlive(pid))
            members.append(pid);
    }
    return members;
}

// The processes whose parent is `parent`, with their command lines (arguments joined by blanks).
inline QHash<pid_t, QByteArray> childProcessesOf(pid_t parent)
{
    QHash<pid_t, QByteArray> children;
    for (const pid_t pid : allProcesses()) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (statField(pid, 4) == std::to_string(parent) && commandLine.open(QIODevice::ReadOnly))
            children.insert(pid, commandLine.readAll().replace('\0', ' '));
    }
    return children;
}
