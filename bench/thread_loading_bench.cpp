#include "bench_bare_parse.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "runs/run_record_merging.h"
#include "storage/thread_message_loader.h"
#include "threads/thread_timeline.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <simdjson.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

struct Transcript {
    ClaudeThreadSummary thread;
    qint64 bytes = 0;
};

Transcript g_claude;
Transcript g_codex;
// The best times of the complete load, of the bare pass over the same transcript and of joining the
// loaded messages with their run records, in ms.
double g_complete = 0, g_bare = 0, g_joined = 0;

// The largest transcript file under a folder (subagent transcripts left aside).
Transcript largestTranscript(const QString &folder, AIProvider provider)
{
    Transcript largest;
    QDirIterator it(folder, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.path().endsWith(u"/subagents"_s) || file.size() <= largest.bytes)
            continue;
        largest.bytes = file.size();
        largest.thread.transcriptPath = file.absoluteFilePath();
        largest.thread.sessionID = file.completeBaseName();
        largest.thread.id = largest.thread.sessionID;
        largest.thread.projectPath = u"/home/dev/projects/web.app"_s;
        largest.thread.provider = provider;
        largest.thread.messageCount = 1;
    }
    return largest;
}

// Loads one thread as the view model does; counts bytes read (the window, when there is one),
// messages built and run records found.
void loadThread(benchmark::State &state, const Transcript &transcript, const ThreadMessageLoadOptions &options,
    double *bestMs = nullptr)
{
    qsizetype messages = 0;
    qsizetype runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ThreadMessagesLoadResult result = loadThreadMessages(transcript.thread, options);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (bestMs)
            *bestMs = *bestMs == 0 ? ms : std::min(*bestMs, ms);
        messages = result.messages.size();
        runs = result.transcriptRunRecords.size();
        for (const ChatMessage &message : result.messages)
            runs += message.agentRun() != nullptr;
        benchmark::DoNotOptimize(result);
    }
    qint64 bytes = transcript.bytes;
    if (options.tailWindowBytes) {
        const qint64 window = transcript.thread.provider == AIProvider::Codex
            ? std::max<qint64>(*options.tailWindowBytes, 12 * 1024 * 1024)
            : *options.tailWindowBytes;
        bytes = std::min(bytes, window);
    }
    const double iterations = double(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(double(bytes) * iterations / 1e6, benchmark::Counter::kIsRate);
    state.counters["messages/s"] = benchmark::Counter(double(messages) * iterations, benchmark::Counter::kIsRate);
    state.counters["messages"] = double(messages);
    state.counters["runs"] = double(runs);
    state.counters["MB"] = double(bytes) / 1e6;
}

// Every line's top-level keys and its type read by simdjson on demand, on one core: the reference a
// complete load is set beside.
void readTypes(simdjson::ondemand::parser &parser, QByteArrayView line, std::atomic<qint64> &fields)
{
    simdjson::ondemand::document document;
    if (parser.iterate(line.data(), size_t(line.size()), size_t(line.size()) + simdjson::SIMDJSON_PADDING)
            .get(document))
        return;
    simdjson::ondemand::object object;
    if (document.get_object().get(object))
        return;
    qint64 found = 0;
    for (auto member : object) {
        std::string_view key;
        if (member.unescaped_key().get(key))
            return;
        std::string_view type;
        if (key == "type")
            found += !member.value().get_string().get(type);
    }
    fields.fetch_add(found, std::memory_order_relaxed);
}

void claudeBarePass(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BenchBareParse::parseAllLines({ g_claude.thread.transcriptPath }, 1, readTypes);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_bare = g_bare == 0 ? ms : std::min(g_bare, ms);
    }
    state.counters["MB/s"]
        = benchmark::Counter(double(g_claude.bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(claudeBarePass)->Name("ClaudeThread/BarePass1core")->Unit(benchmark::kMillisecond)->UseRealTime();

void claudeComplete(benchmark::State &state)
{
    loadThread(state, g_claude, ThreadMessageLoadOptions::complete(), &g_complete);
}
BENCHMARK(claudeComplete)->Name("ClaudeThread/Complete")->Unit(benchmark::kMillisecond)->UseRealTime();

// What opening the thread does beyond its load, on the loader's worker: the run records rebuilt from
// the transcript merged (no stored ones: the corpus has no run store) and joined with the messages,
// each run shown once.
void claudeRunRecordsJoined(benchmark::State &state)
{
    const ThreadMessagesLoadResult loaded = loadThreadMessages(g_claude.thread, ThreadMessageLoadOptions::complete());
    qsizetype shown = 0;
    for (auto _ : state) {
        const BenchMeasure::BestTime time(g_joined);
        const QList<AgentRunRecord> merged = RunRecordMerging::mergeRunRecords({}, loaded.transcriptRunRecords);
        const QList<ChatMessage> messages
            = ThreadTimeline::interleaveAgentRunMessages(loaded.messages, merged, g_claude.thread.sessionID);
        shown = messages.size();
        benchmark::DoNotOptimize(messages);
    }
    state.counters["messages"] = double(loaded.messages.size());
    state.counters["records"] = double(loaded.transcriptRunRecords.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(claudeRunRecordsJoined)->Name("ClaudeThread/RunRecordsJoined")->Unit(benchmark::kMillisecond)->UseRealTime();

void claudeLiveReload(benchmark::State &state)
{
    loadThread(state, g_claude, ThreadMessageLoadOptions::liveReload());
}
BENCHMARK(claudeLiveReload)->Name("ClaudeThread/LiveReload")->Unit(benchmark::kMillisecond)->UseRealTime();

void claudeLatest(benchmark::State &state)
{
    loadThread(state, g_claude, ThreadMessageLoadOptions::latestMessages(120));
}
BENCHMARK(claudeLatest)->Name("ClaudeThread/Latest120")->Unit(benchmark::kMillisecond)->UseRealTime();

void codexComplete(benchmark::State &state)
{
    loadThread(state, g_codex, ThreadMessageLoadOptions::complete());
}
BENCHMARK(codexComplete)->Name("CodexRollout/Complete")->Unit(benchmark::kMillisecond)->UseRealTime();

void codexLiveReload(benchmark::State &state)
{
    loadThread(state, g_codex, ThreadMessageLoadOptions::liveReload());
}
BENCHMARK(codexLiveReload)->Name("CodexRollout/LiveReload")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString root = BenchCorpus::corpusRoot();
    const BenchCorpus::Corpus claude
        = BenchCorpus::singleSession(root + u"/thread-loading-claude"_s, false, 50'000'000, 20);
    const BenchCorpus::Corpus codex
        = BenchCorpus::singleSession(root + u"/thread-loading-codex"_s, true, 50'000'000, 100);
    if (claude.root.isEmpty() || codex.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
        return 1;
    }
    BenchCorpus::useCorpus(claude);
    g_claude = largestTranscript(claude.claudeConfigDir, AIProvider::Claude);
    g_codex = largestTranscript(codex.codexHome, AIProvider::Codex);
    std::fprintf(stderr, "claude transcript: %.1f MB, codex rollout: %.1f MB\n", double(g_claude.bytes) / 1e6,
        double(g_codex.bytes) / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_complete > 0 && g_bare > 0)
        std::printf("complete load of the %.1f MB transcript %.0f MB/s (goal 1000 MB/s) = %.2f x the bare pass on one "
                    "core (%.0f MB/s)\n",
            double(g_claude.bytes) / 1e6, double(g_claude.bytes) / 1e3 / g_complete, g_bare / g_complete,
            double(g_claude.bytes) / 1e3 / g_bare);
    if (g_complete > 0 && g_joined > 0)
        std::printf("joining its %.0f ms load with its run records: %.0f ms = %.2f x the load\n", g_complete, g_joined,
            g_joined / g_complete);
    return 0;
}
