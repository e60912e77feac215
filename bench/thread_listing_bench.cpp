// The thread listing over a large history: cold (no cache), warm (nothing changed) and from the cache
// file alone, beside a bare simdjson pass over the same transcripts on one core and on all of them.
// On a shared machine absolute times wander; the ratio of the cold listing to the bare pass on the
// same cores, measured in the same run, is what counts. The parallel benchmarks and the listings also
// report the peak resident memory of the whole process while they ran (peakMB).
//
// The history is the generated corpus (CORVANE_BENCH_CORPUS keeps it between runs), or any existing
// one: CORVANE_BENCH_HISTORY names a folder holding claude-config/ and codex-home/ beside each other.

#include "bench_bare_parse.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "storage/detail/transcript_line_reader.h"
#include "storage/thread_listing.h"
#include "storage/thread_summary_cache.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <simdjson.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using BenchMeasure::BestTime;
using BenchMeasure::PeakMemory;

BenchCorpus::Corpus g_corpus;
QStringList g_transcripts; // every transcript the listing reads, largest first
int g_cores = 1;
// The best time of each benchmark in this run, in milliseconds.
double g_bareOneCore = 0, g_bareAllCores = 0, g_cold = 0, g_warm = 0;
// The cold listing until its cache is on disk too (the listing returns before the save ends).
double g_coldSaved = 0;
// The peak memory of the cold listing (resident bytes of the whole process, in MB).
double g_coldPeak = 0;

qsizetype threadCount(const QList<ClaudeThreadFolder> &folders)
{
    qsizetype count = 0;
    for (const ClaudeThreadFolder &folder : folders)
        count += folder.threads.size();
    return count;
}

// Throughput over the whole history: transcript bytes and transcript files per second.
void setRates(benchmark::State &state)
{
    const double iterations = double(state.iterations());
    state.counters["MB/s"]
        = benchmark::Counter(double(g_corpus.transcriptBytes) * iterations / 1e6, benchmark::Counter::kIsRate);
    state.counters["sessions/s"]
        = benchmark::Counter(double(g_corpus.transcriptFiles) * iterations, benchmark::Counter::kIsRate);
}

// The transcripts the listing visits: sessions and subagent transcripts under every project folder,
// rollouts at any depth.
QStringList transcriptsOf(const BenchCorpus::Corpus &corpus)
{
    QList<std::pair<qint64, QString>> sized;
    for (const QString &root : { corpus.claudeConfigDir + u"/projects"_s, corpus.codexHome + u"/sessions"_s }) {
        QDirIterator it(root, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            sized.append({ it.fileInfo().size(), it.filePath() });
        }
    }
    std::ranges::sort(sized, std::ranges::greater());
    QStringList paths;
    for (const auto &[size, path] : std::as_const(sized))
        paths.append(path);
    return paths;
}

// What a listing reads of one record, read with nothing else around it: the record's type, time,
// session and folder, and the role and text of its message (Claude) or payload (Codex).
void readRecordFields(simdjson::ondemand::parser &parser, QByteArrayView line, std::atomic<qint64> &fields)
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
    for (auto member : object) {
        std::string_view key;
        if (member.unescaped_key().get(key))
            return;
        if (key == "type" || key == "timestamp" || key == "sessionId" || key == "cwd") {
            found += !member.value().get_string().get(text);
        } else if (key == "message" || key == "payload") {
            simdjson::ondemand::object inner;
            if (member.value().get_object().get(inner))
                continue;
            for (auto field : inner) {
                std::string_view name;
                if (field.unescaped_key().get(name))
                    return;
                if (name == "role" || name == "type") {
                    found += !field.value().get_string().get(text);
                } else if (name == "content") {
                    simdjson::ondemand::array blocks;
                    if (!field.value().get_string().get(text)) {
                        ++found;
                    } else if (!field.value().get_array().get(blocks)) {
                        for (auto block : blocks) {
                            simdjson::ondemand::object part;
                            if (block.get_object().get(part))
                                break;
                            std::string_view type;
                            if (!part["type"].get_string().get(type) && (type == "text" || type.ends_with("_text")))
                                found += !part["text"].get_string().get(text);
                        }
                    }
                }
            }
        }
    }
    fields.fetch_add(found, std::memory_order_relaxed);
}

// Every line of every transcript parsed as above on `threads` threads.
void bareParse(int threads)
{
    BenchBareParse::parseAllLines(g_transcripts, threads, readRecordFields);
}

void bareParseOneCore(benchmark::State &state)
{
    for (auto _ : state) {
        const BestTime time(g_bareOneCore);
        bareParse(1);
    }
    setRates(state);
}
BENCHMARK(bareParseOneCore)
    ->Name("BareParse/1core")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void bareParseAllCores(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const BestTime time(g_bareAllCores);
        bareParse(g_cores);
    }
    memory.report(state);
    setRates(state);
    state.counters["cores"] = g_cores;
}
BENCHMARK(bareParseAllCores)
    ->Name("BareParse/allCores")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// No cache: every transcript is read and summarised.
void coldListing(benchmark::State &state)
{
    const PeakMemory memory;
    qsizetype threads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As at the app's start: the last listing's save in the background has ended, and the read
        // of the missing file forgets the cache kept in memory.
        ClaudeStorageService::flushThreadSummaryCache();
        QFile::remove(ClaudeStorageService::threadSummaryCachePath());
        ClaudeStorageService::readThreadSummaryCache();
        state.ResumeTiming();
        {
            const BestTime saved(g_coldSaved); // untimed by the benchmark, but timed here
            {
                const BestTime time(g_cold);
                const auto folders = ClaudeStorageService::loadThreadSummaries();
                threads = threadCount(folders);
                benchmark::DoNotOptimize(folders);
            }
            state.PauseTiming();
            ClaudeStorageService::flushThreadSummaryCache();
        }
        state.ResumeTiming();
    }
    g_coldPeak = memory.report(state);
    setRates(state);
    state.counters["threads"] = double(threads);
}
BENCHMARK(coldListing)
    ->Name("ColdListing")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Nothing changed since the last listing: served from the cache, no transcript opened.
void warmListing(benchmark::State &state)
{
    ClaudeStorageService::loadThreadSummaries();
    const PeakMemory memory;
    qsizetype threads = 0;
    for (auto _ : state) {
        const BestTime time(g_warm);
        const auto folders = ClaudeStorageService::loadThreadSummaries();
        threads = threadCount(folders);
        benchmark::DoNotOptimize(folders);
    }
    memory.report(state);
    state.counters["sessions/s"] = benchmark::Counter(
        double(g_corpus.transcriptFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = double(threads);
}
BENCHMARK(warmListing)->Name("WarmListing")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The list from the cache file alone, as shown before a listing has run.
void cachedThreadList(benchmark::State &state)
{
    ClaudeStorageService::loadThreadSummaries();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClaudeStorageService::loadCachedThreadSummaries(std::nullopt));
    state.counters["sessions/s"] = benchmark::Counter(
        double(g_corpus.transcriptFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(cachedThreadList)
    ->Name("CachedThreadList")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString history = qEnvironmentVariable("CORVANE_BENCH_HISTORY");
    if (!history.isEmpty()) {
        g_corpus = { history, history + u"/claude-config"_s, history + u"/codex-home"_s, 0, 0 };
    } else {
        const QString root = BenchCorpus::corpusRoot();
        std::fprintf(stderr, "corpus: %s\n", qPrintable(root));
        g_corpus = BenchCorpus::ensureCorpus(root, BenchCorpus::historyOptions());
        if (g_corpus.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
            return 1;
        }
    }
    g_transcripts = transcriptsOf(g_corpus);
    g_corpus.transcriptFiles = int(g_transcripts.size());
    g_corpus.transcriptBytes = 0;
    for (const QString &path : std::as_const(g_transcripts))
        g_corpus.transcriptBytes += QFileInfo(path).size();
    g_cores = qMax(QThread::idealThreadCount(), 1);
    if (g_corpus.bookkeepingBytes > 0)
        std::fprintf(stderr, "bookkeeping records: %.0f%% of the bytes\n",
            100.0 * double(g_corpus.bookkeepingBytes) / double(g_corpus.transcriptBytes));
    std::fprintf(stderr, "history: %s, %d transcripts, %.0f MB, %d cores\n", qPrintable(g_corpus.root),
        g_corpus.transcriptFiles, double(g_corpus.transcriptBytes) / 1e6, g_cores);
    BenchCorpus::useCorpus(g_corpus);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "cache file: %.1f MB\n",
        double(QFileInfo(ClaudeStorageService::threadSummaryCachePath()).size()) / 1e6);
    if (g_bareAllCores > 0 && g_cold > 0)
        std::printf("cold listing %.0f ms = %.2f x the bare parse on %d cores (%.0f ms; %.0f ms on one core), "
                    "its cache saved %.0f ms after it started; warm listing %.1f ms; peak memory of the cold "
                    "listing %.0f MB\n",
            g_cold, g_cold / g_bareAllCores, g_cores, g_bareAllCores, g_bareOneCore, g_coldSaved, g_warm, g_coldPeak);
    return 0;
}
