#pragma once

// What the benchmarks measure besides Google Benchmark's own times: the best time of a run kept
// for a closing note, the peak resident memory of one benchmark, and the processes a benchmark's
// process started (the web engine's).

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <chrono>
#include <unistd.h>
#include <utility>

namespace BenchMeasure {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when unknown.
inline double statusMegabytes(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// This process and every process below it, each with the fields of its /proc/<pid>/stat after the
// command's name (state, ppid, ..., utime at 11, stime at 12).
inline QHash<qint64, QList<QByteArray>> processTreeStats()
{
    QHash<qint64, QList<QByteArray>> stats;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // /proc of a process that ends meanwhile: read through QFile, which fails quietly.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold spaces and brackets, so read after the last ')'.
        QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            stats.insert(pid, std::move(fields));
    }
    const qint64 self = ::getpid();
    QHash<qint64, QList<QByteArray>> tree;
    for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
        for (qint64 pid = it.key(); pid > 1; pid = stats.value(pid).value(1).toLongLong()) {
            if (pid == self) {
                tree.insert(it.key(), it.value());
                break;
            }
        }
    }
    return tree;
}

// The CPU time, in seconds, that this process and every process below it have used so far (their
// threads' user and system time; a process that has ended is no longer counted).
inline double processTreeCpuSeconds()
{
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    double ticks = 0;
    const QHash<qint64, QList<QByteArray>> tree = processTreeStats();
    for (const QList<QByteArray> &fields : tree)
        ticks += fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / ticksPerSecond;
}

// The peak resident memory of one benchmark: the kernel's high-water mark is set back to what is
// resident when the benchmark starts, and read when it ends.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_before = statusMegabytes("VmRSS");
    }
    // The peak, and what was resident before, in MB as counters of the benchmark; returns the peak.
    double report(benchmark::State &state) const
    {
        if (!m_reset)
            return 0;
        const double peak = statusMegabytes("VmHWM");
        state.counters["peakMB"] = peak;
        state.counters["startMB"] = m_before;
        return peak;
    }

private:
    bool m_reset = false;
    double m_before = 0;
};

// Times one iteration and keeps the best, in milliseconds.
class BestTime
{
public:
    explicit BestTime(double &best)
        : m_best(best)
        , m_start(std::chrono::steady_clock::now())
    { }
    ~BestTime()
    {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        if (m_best == 0 || ms < m_best)
            m_best = ms;
    }

private:
    double &m_best;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace BenchMeasure
