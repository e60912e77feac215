#include "bench_corpus.h"
#include "storage/thread_message_loader.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

struct Transcript {
    ClaudeThreadSummary thread;
    qint64 bytes = 0;
};

Transcript g_claude;
Transcript g_codex;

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
void loadThread(benchmark::State &state, const Transcript &transcript, const ThreadMessageLoadOptions &options)
{
    qsizetype messages = 0;
    qsizetype runs = 0;
    for (auto _ : state) {
        const ThreadMessagesLoadResult result = loadThreadMessages(transcript.thread, options);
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

void claudeComplete(benchmark::State &state)
{
    loadThread(state, g_claude, ThreadMessageLoadOptions::complete());
}
BENCHMARK(claudeComplete)->Name("ClaudeThread/Complete")->Unit(benchmark::kMillisecond)->UseRealTime();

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
    return 0;
}
