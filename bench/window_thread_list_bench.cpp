#include "bench_corpus.h"
#include "platform/clock.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_loader.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

// GUI-thread work of the window's thread list: every step the GUI thread runs is timed on its
// own (the call that starts the work, then each batch of results a worker posts back), and the
// time the GUI thread waits for a worker is not counted. The steps are timed in CPU time of the
// GUI thread, so that other processes of a busy machine do not count as work.
namespace {

BenchCorpus::Corpus g_large;
BenchCorpus::Corpus g_many;

// The real transcript storage, holding full reads until `release` and telling when a tail read
// has returned.
class HeldTranscripts final : public TranscriptStoragePort
{
public:
    std::shared_ptr<TranscriptStoragePort> real = ProductionPorts::transcriptStorage();
    std::atomic_bool released = false;
    std::atomic_bool tailRead = false;

    QList<ClaudeThreadFolder> loadCachedThreadSummaries(const std::optional<QDateTime> &since) override
    {
        return real->loadCachedThreadSummaries(since);
    }
    QList<ClaudeThreadFolder> loadThreadSummaries(
        const std::optional<QDateTime> &since, const ClaudeStorageService::ThreadListProgress &onProgress) override
    {
        return real->loadThreadSummaries(since, onProgress);
    }
    ThreadMessagesLoadResult loadThreadMessages(
        const ClaudeThreadSummary &thread, const ClaudeStorageService::ThreadMessageLoadOptions &options) override
    {
        if (!options.tailWindowBytes) {
            while (!released)
                QThread::msleep(1);
        }
        ThreadMessagesLoadResult result = real->loadThreadMessages(thread, options);
        if (options.tailWindowBytes)
            tailRead = true;
        return result;
    }
    std::optional<TranscriptFileSignature> transcriptSignature(const QString &path) override
    {
        return real->transcriptSignature(path);
    }
};

Services benchServices(std::shared_ptr<TranscriptStoragePort> transcripts)
{
    Services services = Services::production();
    services.transcripts = std::move(transcripts);
    services.threadTitles = nullptr; // no title commands during the measurements
    return services;
}

// Milliseconds of CPU time the calling thread has used.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds the GUI thread spends handing out what the workers have posted so far.
double timedPostedEvents()
{
    const double start = threadCpuMs();
    QCoreApplication::sendPostedEvents();
    return threadCpuMs() - start;
}

ClaudeThreadSummary onlyThread(const AppViewModel &window)
{
    return const_cast<AppViewModel &>(window).threadsFeature().state().folders.get().first().threads.first();
}

// Selecting a thread of a 50 MB transcript with nothing cached: the GUI-thread work until its
// latest messages show (the selection and the tail read's result), then each pass of the full read.
void selectLargeThread(benchmark::State &state)
{
    BenchCorpus::useCorpus(g_large);
    auto transcripts = std::make_shared<HeldTranscripts>();
    transcripts->released = true;
    AppViewModel window(benchServices(transcripts));
    window.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    window.settingsFeature().setThreadVisibilityMaxAgeDays(0); // the corpus keeps its own dates
    window.sessionListLoader().reloadSessions();
    while (window.sessionFeature().state().isRefreshing.get()) {
        BackgroundJob::waitForAll();
        QCoreApplication::sendPostedEvents();
    }
    if (window.threadsFeature().state().folders.get().isEmpty()
        || window.threadsFeature().state().folders.get().first().threads.isEmpty())
        return state.SkipWithError("the corpus lists no thread");
    const ClaudeThreadSummary thread = onlyThread(window);
    double showLatest = 0;
    double fullPass = 0;
    std::vector<double> fullPasses; // the longest pass of each selection
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.conversationFeature().removeCachedThread(thread.id);
        window.threadsFeature().selectThread(std::nullopt);
        transcripts->released = false;
        transcripts->tailRead = false;
        state.ResumeTiming();

        const double selectStart = threadCpuMs();
        window.threadsFeature().selectThread(thread.id);
        double latest = threadCpuMs() - selectStart;
        while (!transcripts->tailRead)
            QThread::msleep(1);
        while (BackgroundJob::running() > 1) // the tail read's job; the full read waits
            QThread::msleep(1);
        QThread::msleep(2);
        latest += timedPostedEvents();
        shown = window.messagesFeature().list().size();
        transcripts->released = true;
        double longestPass = 0;
        while (window.conversationFeature().state().loadingThreadID.get()
            || window.conversationFeature().state().selectedThreadLoadTask.isRunning()) {
            BackgroundJob::waitForAll();
            longestPass = std::max(longestPass, timedPostedEvents());
        }
        showLatest = std::max(showLatest, latest);
        fullPass = std::max(fullPass, longestPass);
        fullPasses.push_back(longestPass);
    }
    std::ranges::sort(fullPasses);
    state.counters["gui_ms_show_latest"] = showLatest;
    state.counters["gui_ms_longest_full_pass"] = fullPass;
    // The worst selection is the one a busy machine disturbed most; the median says what is typical.
    state.counters["gui_ms_full_pass_median"] = fullPasses.empty() ? 0 : fullPasses[fullPasses.size() / 2];
    state.counters["latest_shown"] = double(shown);
    state.counters["messages"] = double(window.messagesFeature().list().size());
}
BENCHMARK(selectLargeThread)
    ->Name("Selection/LargeThread")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// A reload of the listed sessions when nothing changed on disk: the GUI-thread work of starting it,
// each partial merge and the final list.
void reloadUnchanged(benchmark::State &state)
{
    BenchCorpus::useCorpus(g_many);
    AppViewModel window(benchServices(ProductionPorts::transcriptStorage()));
    window.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    window.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    window.settingsFeature().setThreadVisibilityMaxPrimaryThreads(0);
    const auto reload = [&] {
        const double start = threadCpuMs();
        window.sessionListLoader().reloadSessions();
        double gui = threadCpuMs() - start;
        while (window.sessionFeature().state().isRefreshing.get()) {
            BackgroundJob::waitForAll();
            gui += timedPostedEvents();
        }
        return gui;
    };
    // The first reload lists everything; the second takes the dates as the summary cache keeps
    // them (whole seconds, where a transcript read just now gives milliseconds). From then on
    // nothing changes.
    state.counters["gui_ms_first"] = reload();
    state.counters["gui_ms_cache_dates"] = reload();
    qsizetype threads = 0;
    std::vector<double> reloads;
    for (auto _ : state) {
        reloads.push_back(reload());
        threads = 0;
        for (const ClaudeThreadFolder &folder : window.threadsFeature().state().folders.get())
            threads += folder.threads.size();
    }
    std::ranges::sort(reloads);
    state.counters["gui_ms"] = reloads.empty() ? 0 : reloads.back();
    state.counters["gui_ms_median"] = reloads.empty() ? 0 : reloads[reloads.size() / 2];
    state.counters["threads"] = double(threads);
}
BENCHMARK(reloadUnchanged)
    ->Name("SessionList/ReloadUnchanged")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString root = BenchCorpus::corpusRoot();
    g_large = BenchCorpus::singleSession(root + u"/thread-loading-claude"_s, false, 50'000'000, 20);
    BenchCorpus::Options many;
    many.sessions = 2200;
    many.totalBytes = 120'000'000;
    many.subagentPercent = 10;
    g_many = BenchCorpus::ensureCorpus(root + u"/window-thread-list-2200"_s, many);
    if (g_large.root.isEmpty() || g_many.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
        return 1;
    }
    // One run over every benchmark: each makes its own corpus the user's home. (The library keeps
    // its default console reporter in a static that the first run deletes, so a second run in one
    // process would report through a dangling pointer.)
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
