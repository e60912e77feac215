#pragma once

// What the benchmarks measure besides Google Benchmark's own times: the best time of a run kept
// for a closing note, and the peak resident memory of one benchmark.

#include <QByteArrayView>
#include <QFile>

#include <benchmark/benchmark.h>
#include <chrono>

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
