// The usage log reader over a large history: a cold load (a new loader without saved records, every
// file read), a cold load from saved records (a new loader, as at the application's next start: no
// log changed, none opened), a warm load (the same loader again: no file opened) and the estimated
// cost statistics, beside a bare simdjson pass over the same files on all cores. The cold loads and
// the bare pass are also measured with the logs dropped from the page cache first
// (POSIX_FADV_DONTNEED on the history's own files). On a shared machine absolute times wander; the ratio of
// the cold load to the bare pass, measured in the same run, is what counts. The parallel benchmarks
// report the peak resident memory of the whole process while they ran (peakMB).
//
// The history is the generated corpus (CORVANE_BENCH_CORPUS keeps it between runs); the reader
// searches its Claude projects folder, named by CLAUDE_DATA_PATH.

#include "bench_bare_parse.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "storage/detail/transcript_line_reader.h"
#include "usage/claude_cost_statistics.h"
#include "usage/claude_data_loader.h"
#include "usage/usage_token_heatmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <simdjson.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BenchMeasure::BestTime;
using BenchMeasure::PeakMemory;

QStringList g_files; // every log the reader reads, largest first
qint64 g_bytes = 0;
int g_cores = 1;
// The best time of each benchmark in this run, in milliseconds, and peaks in MB.
double g_bare = 0, g_cold = 0, g_warm = 0, g_walk = 0, g_coldPeak = 0, g_barePeak = 0, g_dashboard = 0;
double g_warmChanged = 0;
double g_saved = 0, g_bareUncached = 0, g_coldUncached = 0, g_savedUncached = 0;
QString g_recordsPath; // the saved records of the history, made by the first load that uses them
qsizetype g_entries = 0;

void setRates(benchmark::State &state)
{
    state.counters["MB/s"]
        = benchmark::Counter(double(g_bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// What a usage record is made of, read from one line with nothing else around it: the line's type,
// time, model, ids and folder, and the message's id, model and four usage counts.
void readUsageFields(simdjson::ondemand::parser &parser, QByteArrayView line, std::atomic<qint64> &fields)
{
    simdjson::ondemand::document document;
    if (parser.iterate(line.data(), size_t(line.size()), size_t(line.size()) + simdjson::SIMDJSON_PADDING)
            .get(document))
        return;
    simdjson::ondemand::object object;
    if (document.get_object().get(object))
        return;
    qint64 found = 0;
    std::string_view text;
    int64_t number = 0;
    for (auto member : object) {
        std::string_view key;
        if (member.unescaped_key().get(key))
            return;
        if (key == "type" || key == "timestamp" || key == "model" || key == "requestId" || key == "cwd") {
            found += !member.value().get_string().get(text);
        } else if (key == "message") {
            simdjson::ondemand::object message;
            if (member.value().get_object().get(message))
                continue;
            for (auto field : message) {
                std::string_view name;
                if (field.unescaped_key().get(name))
                    return;
                if (name == "id" || name == "model") {
                    found += !field.value().get_string().get(text);
                } else if (name == "usage") {
                    simdjson::ondemand::object usage;
                    if (field.value().get_object().get(usage))
                        continue;
                    for (auto count : usage)
                        found += !count.value().get_int64().get(number);
                }
            }
        }
    }
    fields.fetch_add(found, std::memory_order_relaxed);
}

// Every line of every log parsed as above on all cores.
void bareParse()
{
    BenchBareParse::parseAllLines(g_files, g_cores, readUsageFields);
}

void bareParseAllCores(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const BestTime time(g_bare);
        bareParse();
    }
    g_barePeak = memory.report(state);
    setRates(state);
    state.counters["cores"] = g_cores;
}
BENCHMARK(bareParseAllCores)
    ->Name("BareParse/allCores")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A new loader: every log is read.
void coldLoad(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        ClaudeDataLoader loader;
        const BestTime time(g_cold);
        const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
        g_entries = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    g_coldPeak = memory.report(state);
    setRates(state);
    state.counters["entries"] = double(g_entries);
}
BENCHMARK(coldLoad)
    ->Name("ColdLoad")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Drops the logs (and the saved records) from the page cache: the next read comes from the disk.
void dropFromPageCache()
{
    QStringList files = g_files;
    files.append(g_recordsPath);
    for (const QString &path : std::as_const(files)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// A new loader that takes the saved records: the logs are all as they were saved, none is opened.
void savedRecordsLoad(benchmark::State &state, double &best, bool uncached)
{
    {
        ClaudeDataLoader saving;
        saving.useSavedRecords(g_recordsPath);
        saving.loadEntries(std::nullopt);
    }
    qint64 opened = 0;
    for (auto _ : state) {
        if (uncached) {
            state.PauseTiming();
            dropFromPageCache();
            state.ResumeTiming();
        }
        ClaudeDataLoader loader;
        loader.useSavedRecords(g_recordsPath);
        const BestTime time(best);
        benchmark::DoNotOptimize(loader.loadEntries(std::nullopt));
        opened = loader.filesRead();
    }
    state.counters["filesOpened"] = double(opened);
    state.counters["recordsMB"] = double(QFileInfo(g_recordsPath).size()) / 1e6;
}

void savedRecordsLoadCached(benchmark::State &state)
{
    savedRecordsLoad(state, g_saved, false);
}
BENCHMARK(savedRecordsLoadCached)
    ->Name("SavedRecordsLoad")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void bareParseUncached(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        dropFromPageCache();
        state.ResumeTiming();
        const BestTime time(g_bareUncached);
        bareParse();
    }
}
void coldLoadUncached(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        dropFromPageCache();
        state.ResumeTiming();
        ClaudeDataLoader loader;
        const BestTime time(g_coldUncached);
        benchmark::DoNotOptimize(loader.loadEntries(std::nullopt));
    }
}
void savedRecordsLoadUncached(benchmark::State &state)
{
    savedRecordsLoad(state, g_savedUncached, true);
}
BENCHMARK(bareParseUncached)
    ->Name("BareParse/coldPageCache")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(coldLoadUncached)
    ->Name("ColdLoad/coldPageCache")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(savedRecordsLoadUncached)
    ->Name("SavedRecordsLoad/coldPageCache")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// What an unchanged reload cannot do without: every folder of the history listed and every log's
// size and time read, on one thread, with nothing kept (the file system's own cost).
qsizetype bareWalk(int folder)
{
    DIR *listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return 0;
    }
    qsizetype logs = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type == DT_DIR) {
            const int child = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                logs += bareWalk(child);
        } else if (std::string_view(entry->d_name).ends_with(".jsonl")) {
            struct stat status {
            };
            logs += ::fstatat(folder, entry->d_name, &status, 0) == 0;
        }
    }
    ::closedir(listing);
    return logs;
}

void bareWalkOneCore(benchmark::State &state)
{
    const QByteArray root = QFile::encodeName(qEnvironmentVariable("CLAUDE_DATA_PATH"));
    qsizetype logs = 0;
    for (auto _ : state) {
        const BestTime time(g_walk);
        logs = bareWalk(::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    state.counters["logs"] = double(logs);
}
BENCHMARK(bareWalkOneCore)->Name("BareWalk/1core")->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changed since the last load: no log is opened.
void warmLoad(benchmark::State &state)
{
    ClaudeDataLoader loader;
    loader.loadEntries(std::nullopt);
    const qint64 readBefore = loader.filesRead();
    const PeakMemory memory;
    for (auto _ : state) {
        const BestTime time(g_warm);
        benchmark::DoNotOptimize(loader.loadEntries(std::nullopt));
    }
    memory.report(state);
    state.counters["filesOpened"] = double(loader.filesRead() - readBefore);
}
BENCHMARK(warmLoad)->Name("WarmLoad")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One log touched before each load (a new time, the same bytes): every folder is walked again and
// that log read again, as the first load after a change does.
void warmLoadOneChanged(benchmark::State &state)
{
    ClaudeDataLoader loader;
    loader.loadEntries(std::nullopt);
    const QString touched = g_files.last(); // the smallest
    qint64 second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(touched);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++second), QFileDevice::FileModificationTime);
        file.close();
        state.ResumeTiming();
        const BestTime time(g_warmChanged);
        benchmark::DoNotOptimize(loader.loadEntries(std::nullopt));
    }
}
BENCHMARK(warmLoadOneChanged)->Name("WarmLoad/oneLogChanged")->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost statistics of the whole history, from entries already loaded.
void costStatistics(benchmark::State &state)
{
    ClaudeDataLoader loader;
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClaudeCostStatistics::compute(entries, now, zone));
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(costStatistics)->Name("CostStatistics")->Unit(benchmark::kMillisecond)->UseRealTime();

// What the usage dashboard needs beyond the load, on the usage worker: the cost statistics and
// every project's heatmap selection of them.
void dashboardData(benchmark::State &state)
{
    ClaudeDataLoader loader;
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    qsizetype projects = 0;
    for (auto _ : state) {
        const BestTime time(g_dashboard);
        const std::optional<ClaudeEstimatedCostUsage> cost = ClaudeCostStatistics::compute(entries, now, zone);
        if (cost)
            projects = UsageTokenHeatmap::aggregate(*cost, zone, QDir::homePath())->byProject.size();
    }
    state.counters["projects"] = double(projects);
}
BENCHMARK(dashboardData)->Name("DashboardData")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const BenchCorpus::Corpus corpus = BenchCorpus::useUsageHistory();
    if (corpus.root.isEmpty())
        return 1;
    const QString logs = corpus.claudeConfigDir + u"/projects"_s;

    QList<std::pair<qint64, QString>> sized;
    QDirIterator it(logs, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        sized.append({ it.fileInfo().size(), it.filePath() });
        g_bytes += it.fileInfo().size();
    }
    std::ranges::sort(sized, std::ranges::greater());
    for (const auto &[size, path] : std::as_const(sized))
        g_files.append(path);
    g_cores = qMax(QThread::idealThreadCount(), 1);
    g_recordsPath = QDir::homePath() + u"/usage-records.bin"_s;
    std::fprintf(stderr, "logs: %s, %lld files, %.0f MB, %d cores\n", qPrintable(logs), qlonglong(g_files.size()),
        double(g_bytes) / 1e6, g_cores);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bare > 0 && g_cold > 0)
        std::printf("cold load without saved records %.0f ms = %.2f x the bare parse on %d cores (%.0f ms; goal 1.25 "
                    "x); warm load %.1f ms "
                    "(goal 30 ms); peak memory of the cold load %.0f MB (goal 64 MB; the bare parse %.0f MB); %lld "
                    "entries\n",
            g_cold, g_cold / g_bare, g_cores, g_bare, g_warm, g_coldPeak, g_barePeak, qlonglong(g_entries));
    if (g_bare > 0 && g_saved > 0)
        std::printf("cold load from saved records (no log changed) %.1f ms = %.3f x the bare parse (goal 0.6 x); "
                    "without them %.2f x\n",
            g_saved, g_saved / g_bare, g_cold / g_bare);
    if (g_bareUncached > 0 && g_coldUncached > 0 && g_savedUncached > 0)
        std::printf("cold page cache: bare parse %.0f ms, cold load %.0f ms = %.2f x, from saved records %.1f ms = "
                    "%.3f x\n",
            g_bareUncached, g_coldUncached, g_coldUncached / g_bareUncached, g_savedUncached,
            g_savedUncached / g_bareUncached);
    if (g_warm > 0 && g_walk > 0)
        std::printf("unchanged reload %.2f ms = %.3f x a bare walk of the same folders on one core (%.1f ms); goal "
                    "10 ms; after one log changed %.1f ms\n",
            g_warm, g_warm / g_walk, g_walk, g_warmChanged);
    if (g_cold > 0 && g_dashboard > 0)
        std::printf("dashboard data ready %.0f ms after the cold load: %.2f x the cold load (goal 1.25 x)\n",
            g_dashboard, (g_cold + g_dashboard) / g_cold);
    return 0;
}
