#include "bench_corpus.h"
#include "storage/thread_listing.h"
#include "storage/thread_summary_cache.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

BenchCorpus::Corpus g_corpus;

qsizetype threadCount(const QList<ClaudeThreadFolder> &folders)
{
    qsizetype count = 0;
    for (const ClaudeThreadFolder &folder : folders)
        count += folder.threads.size();
    return count;
}

// Throughput over the whole corpus: transcript bytes and transcript files per second.
void setRates(benchmark::State &state, qsizetype threads)
{
    const double iterations = double(state.iterations());
    state.counters["MB/s"]
        = benchmark::Counter(double(g_corpus.transcriptBytes) * iterations / 1e6, benchmark::Counter::kIsRate);
    state.counters["sessions/s"]
        = benchmark::Counter(double(g_corpus.transcriptFiles) * iterations, benchmark::Counter::kIsRate);
    state.counters["threads"] = double(threads);
}

// No cache: every transcript is read and summarised.
void coldListing(benchmark::State &state)
{
    qsizetype threads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(ClaudeStorageService::threadSummaryCachePath());
        state.ResumeTiming();
        const auto folders = ClaudeStorageService::loadThreadSummaries();
        threads = threadCount(folders);
        benchmark::DoNotOptimize(folders);
    }
    setRates(state, threads);
}
BENCHMARK(coldListing)->Name("ColdListing")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Nothing changed since the last listing: served from the cache, no transcript opened.
void warmListing(benchmark::State &state)
{
    ClaudeStorageService::loadThreadSummaries();
    qsizetype threads = 0;
    for (auto _ : state) {
        const auto folders = ClaudeStorageService::loadThreadSummaries();
        threads = threadCount(folders);
        benchmark::DoNotOptimize(folders);
    }
    state.counters["sessions/s"] = benchmark::Counter(
        double(g_corpus.transcriptFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = double(threads);
}
BENCHMARK(warmListing)->Name("WarmListing")->Unit(benchmark::kMillisecond)->UseRealTime();

// The list from the cache file alone, as shown before a listing has run.
void cachedThreadList(benchmark::State &state)
{
    ClaudeStorageService::loadThreadSummaries();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClaudeStorageService::loadCachedThreadSummaries(std::nullopt));
    state.counters["sessions/s"] = benchmark::Counter(
        double(g_corpus.transcriptFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(cachedThreadList)->Name("CachedThreadList")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString root = BenchCorpus::corpusRoot();
    std::fprintf(stderr, "corpus: %s\n", qPrintable(root));
    g_corpus = BenchCorpus::ensureCorpus(root);
    if (g_corpus.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
        return 1;
    }
    std::fprintf(
        stderr, "corpus: %d transcripts, %.0f MB\n", g_corpus.transcriptFiles, double(g_corpus.transcriptBytes) / 1e6);
    BenchCorpus::useCorpus(g_corpus);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
