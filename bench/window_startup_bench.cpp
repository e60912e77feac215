#include "app/window_qml_plugins.h"
#include "bench_corpus.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "startup_process.h"
#include "storage/thread_listing.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/window/app_view_model.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using StartupProcess::cpuMs;
using StartupProcess::listedPrimaryThreads;

// Two measures of a signed-in window's start.
//
// Window/StartUpToFirstFrame: in this process, from the view model's making until it draws its first
// frame of the main shell with every session listed in its sidebar: the window is loaded, the
// start-up runs (settings, sign-in, the session list from the warm thread-summary cache) and the
// frame is drawn. The window lists the cached sessions first; the time ends with the frame after
// the scan that follows (on a worker, finding nothing changed) has ended.
//
// History/*: the app's whole process over the 1 GB generated history, each start in a process of
// its own until its session list has settled: its CPU time and peak memory for a first start (no
// summary cache), a second start (the cache the first one wrote) and a start with no history at
// all, beside the storage listing's own CPU time over the same history. The closing line says
// what the history adds to a start.
//
// The caches of the graphics stack (Mesa's compiled shaders, Qt's program binaries, Qt Quick's
// compiled QML) live in XDG_CACHE_HOME, and compiling the window's shaders is much of a start on a
// software renderer. A first start and a start with no history begin in a new home, so their caches
// are cold, as for a new user; a second start has the caches its first start wrote, and the start
// with no history is measured once more with caches a start before it wrote, as every later start
// of a real user finds them.
//
// The sign-in answer is instant in both: `claude auth status` is a Node program whose own
// start-up is not the window's.
namespace {

BenchCorpus::Corpus g_corpus;
// Sessions the window lists; the corpus generator is asked for more, since some of its sessions
// are not listed as threads of their own.
constexpr int sessions = 2200;
constexpr int generatedSessions = 2780;
// The primary threads the warm listing gives; the window is ready when it lists them all.
int g_listed = 0;

// The corpus of the in-process start, listed once so that its summary cache is warm; false when
// it cannot be made.
bool prepareWarmCorpus()
{
    static const bool prepared = [] {
        const QString root = BenchCorpus::corpusRoot() + u"/window-startup"_s;
        g_corpus = BenchCorpus::ensureCorpus(
            root, BenchCorpus::Options{ .sessions = generatedSessions, .totalBytes = 120'000'000 });
        if (g_corpus.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
            return false;
        }
        BenchCorpus::useCorpus(g_corpus);
        // The window's settings live in the scratch home too.
        qputenv("XDG_CONFIG_HOME", qgetenv("HOME") + "/.config");
        // Every session of the corpus is listed: no age or count limit.
        UserDefaults::setValue(Preferences::threadMaxAgeDays.key, 0);
        UserDefaults::setValue(Preferences::threadMaxPrimaryThreads.key, 100000);
        for (const ClaudeThreadFolder &folder : ClaudeStorageService::loadThreadSummaries()) {
            for (const ClaudeThreadSummary &thread : folder.threads)
                g_listed += thread.kind == ClaudeThreadKind::Primary ? 1 : 0;
        }
        if (g_listed < sessions) {
            std::fprintf(stderr, "the corpus lists %d sessions, fewer than %d\n", g_listed, sessions);
            return false;
        }
        return true;
    }();
    return prepared;
}

void startUpToFirstFrame(benchmark::State &state)
{
    if (!prepareWarmCorpus())
        return state.SkipWithError("the corpus could not be made");
    int listedSessions = 0;
    // Beside the wall time (which a busy machine stretches): the CPU time the start-up took, on the
    // GUI thread and in the whole process (workers and the render thread included); the best run.
    double guiCpu = 0;
    double processCpu = 0;
    // The first frame that lists every session, from the cache, before the scan ends; the best run.
    double listedFrame = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double guiStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        StartupProcess::MainWindow main = StartupProcess::openMainWindow(StartupProcess::signedInServices());
        if (!main.window)
            return state.SkipWithError("the window did not load");
        std::unique_ptr<AppViewModel> &window = main.viewModel;
        std::unique_ptr<QQmlApplicationEngine> &engine = main.engine;
        QQuickWindow *quickWindow = main.window;

        bool listed = false;
        double listedAt = 0;
        bool ready = false;
        bool drawn = false;
        QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] {
            if (listed && listedAt == 0)
                listedAt = double(timer.nsecsElapsed()) / 1e6;
            drawn = ready;
        });
        const bool shown = StartupProcess::runEventsUntil(
            [&] {
                listed = listed || listedPrimaryThreads(*window) >= g_listed;
                if (!ready && listedPrimaryThreads(*window) >= g_listed
                    && quickWindow->findChild<QObject *>(u"mainShell"_s)
                    && !window->sessionFeature().state().isRefreshing.get()) {
                    ready = true;
                    quickWindow->update();
                }
                return drawn;
            },
            60000);
        if (!shown) {
            std::fprintf(stderr, "listed %d of %d sessions; shell %s\n", listedPrimaryThreads(*window), g_listed,
                quickWindow->findChild<QObject *>(u"mainShell"_s) ? "shown" : "not shown");
            return state.SkipWithError("the window never showed the listed sessions");
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const double gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiStart;
        const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        guiCpu = guiCpu == 0 ? gui : std::min(guiCpu, gui);
        processCpu = processCpu == 0 ? process : std::min(processCpu, process);
        listedFrame = listedFrame == 0 ? listedAt : std::min(listedFrame, listedAt);
        listedSessions = listedPrimaryThreads(*window);

        // The scan after the cached list finishes before the next start.
        StartupProcess::runEventsUntil([&] { return !window->sessionFeature().state().isRefreshing.get(); }, 60000);
        engine.reset();
        window.reset();
        BackgroundJob::waitForAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["listed_sessions"] = listedSessions;
    state.counters["listed_frame_ms"] = listedFrame;
    state.counters["gui_cpu_ms"] = guiCpu;
    state.counters["process_cpu_ms"] = processCpu;
}
BENCHMARK(startUpToFirstFrame)
    ->Name("Window/StartUpToFirstFrame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The app's start over the 1 GB history, one process per start.

enum class Start { Listing, EmptyHistory, EmptyHistoryWarmCaches, First, Second };

// The measures of the run with the least process CPU time of each kind.
struct Best {
    double processCpuMs = 0;
    double guiCpuMs = 0;
    double peakMB = 0;
    double rssMB = 0;
    double listed = 0;
};
Best g_best[5];
// Every start's time from its process's start to its first frame ready to type (the shell drawn,
// the list loaded, the composer focused), by kind.
QList<double> g_ready[5];

struct History {
    BenchCorpus::Corpus corpus;
    std::unique_ptr<QTemporaryDir> homes = std::make_unique<QTemporaryDir>();
    int nextHome = 0;
    QString warmHome; // the home of the last first start, whose summary cache is warm
    QString warmCaches; // caches of the graphics stack that an earlier start wrote
};

// The generated history, shared with the listing benchmark through CORVANE_BENCH_CORPUS; an empty
// corpus root when it cannot be written.
History &history()
{
    static History generated = [] {
        History made;
        made.corpus = BenchCorpus::ensureCorpus(BenchCorpus::corpusRoot(), BenchCorpus::historyOptions());
        if (!made.corpus.root.isEmpty())
            std::fprintf(stderr, "history: %s, %d transcripts, %.0f MB\n", qPrintable(made.corpus.root),
                made.corpus.transcriptFiles, double(made.corpus.transcriptBytes) / 1e6);
        return made;
    }();
    return generated;
}

QString newHome()
{
    History &made = history();
    const QString home = made.homes->filePath(u"home-%1"_s.arg(made.nextHome++));
    QDir().mkpath(home);
    return home;
}

QProcessEnvironment historyEnvironment(const QString &home)
{
    return StartupProcess::environmentFor(home, history().corpus.claudeConfigDir, history().corpus.codexHome);
}

// A new home whose agents' folders exist and hold no session.
QProcessEnvironment emptyHistoryEnvironment()
{
    const QString home = newHome();
    QDir().mkpath(home + u"/claude/projects"_s);
    QDir().mkpath(home + u"/codex/sessions"_s);
    return StartupProcess::environmentFor(home, home + u"/claude"_s, home + u"/codex"_s);
}

// The environment of one measured start of the given kind, its home prepared.
QProcessEnvironment environmentOf(Start start)
{
    switch (start) {
    case Start::Listing:
        return historyEnvironment(newHome());
    case Start::EmptyHistory:
        return emptyHistoryEnvironment();
    case Start::EmptyHistoryWarmCaches: {
        QProcessEnvironment environment = emptyHistoryEnvironment();
        if (history().warmCaches.isEmpty()) {
            // A start, not measured, fills the caches.
            history().warmCaches = history().homes->filePath(u"warm-caches"_s);
            environment.insert(u"XDG_CACHE_HOME"_s, history().warmCaches);
            StartupProcess::measure(StartupProcess::windowStartArgument, environment);
            environment = emptyHistoryEnvironment();
        }
        environment.insert(u"XDG_CACHE_HOME"_s, history().warmCaches);
        return environment;
    }
    case Start::First:
        history().warmHome = newHome();
        return historyEnvironment(history().warmHome);
    case Start::Second:
        if (history().warmHome.isEmpty()) {
            // Run alone: a first start, not measured, writes the cache.
            history().warmHome = newHome();
            StartupProcess::measure(StartupProcess::windowStartArgument, historyEnvironment(history().warmHome));
        }
        return historyEnvironment(history().warmHome);
    }
    return {};
}

void measuredStarts(benchmark::State &state, Start start)
{
    if (history().corpus.root.isEmpty())
        return state.SkipWithError("the history could not be made");
    Best &best = g_best[int(start)];
    const char *argument
        = start == Start::Listing ? StartupProcess::listingArgument : StartupProcess::windowStartArgument;
    for (auto _ : state) {
        const QHash<QString, double> measures = StartupProcess::measure(argument, environmentOf(start));
        if (measures.isEmpty())
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(measures.value(u"settled_ms"_s) / 1e3);
        if (measures.value(u"ready_ms"_s, -1) >= 0)
            g_ready[int(start)].append(measures.value(u"ready_ms"_s));
        const double cpu = measures.value(u"process_cpu_ms"_s);
        if (best.processCpuMs == 0 || cpu < best.processCpuMs)
            best = { cpu, measures.value(u"gui_cpu_ms"_s), measures.value(u"peak_mb"_s), measures.value(u"rss_mb"_s),
                measures.value(u"listed"_s) };
    }
    state.counters["process_cpu_s"] = best.processCpuMs / 1e3;
    if (start != Start::Listing) {
        state.counters["gui_cpu_s"] = best.guiCpuMs / 1e3;
        state.counters["rss_MB"] = best.rssMB;
        QList<double> ready = g_ready[int(start)];
        std::ranges::sort(ready);
        if (!ready.isEmpty()) {
            state.counters["ready_best_ms"] = ready.first();
            state.counters["ready_median_ms"] = ready[ready.size() / 2];
        }
    }
    state.counters["peak_MB"] = best.peakMB;
    state.counters["listed"] = best.listed;
}
BENCHMARK_CAPTURE(measuredStarts, listing, Start::Listing)
    ->Name("History/ColdListing")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK_CAPTURE(measuredStarts, empty, Start::EmptyHistory)
    ->Name("History/EmptyHistoryStart")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK_CAPTURE(measuredStarts, emptyWarmCaches, Start::EmptyHistoryWarmCaches)
    ->Name("History/EmptyHistoryStartWarmCaches")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK_CAPTURE(measuredStarts, first, Start::First)
    ->Name("History/FirstStart")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK_CAPTURE(measuredStarts, second, Start::Second)
    ->Name("History/SecondStart")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The start to a window ready to type, against its goals: under 0.7 s with no history, under 1 s
// over the 1 GB one (its second start: the summary cache of the first is there). Each line says
// whether the graphics stack's caches were cold or warm.
void reportReady()
{
    const auto line = [](const char *name, Start start, double goalMs) {
        QList<double> ready = g_ready[int(start)];
        if (ready.isEmpty())
            return;
        std::ranges::sort(ready);
        std::printf("%s: ready to type at %.0f ms (median; best %.0f, worst %.0f; goal < %.0f)\n", name,
            ready[ready.size() / 2], ready.first(), ready.last(), goalMs);
    };
    line("start with no history, caches cold", Start::EmptyHistory, 700);
    line("start with no history, caches warm", Start::EmptyHistoryWarmCaches, 700);
    line("first start over the history, caches cold", Start::First, 1000);
    line("second start over the history, caches warm", Start::Second, 1000);
}

// What the history adds to the app's start, against its goals: a first start's CPU time within 1.5
// times the listing's own, a second start's within 0.5 CPU-s of a start with no history, and less
// than 64 MB of memory.
void reportHistoryCost()
{
    const Best &listing = g_best[int(Start::Listing)];
    const Best &empty = g_best[int(Start::EmptyHistory)];
    const Best &first = g_best[int(Start::First)];
    const Best &second = g_best[int(Start::Second)];
    if (listing.processCpuMs == 0 || empty.processCpuMs == 0 || first.processCpuMs == 0 || second.processCpuMs == 0)
        return;
    const double firstAdds = (first.processCpuMs - empty.processCpuMs) / 1e3;
    std::printf("listing %.2f CPU-s (%.0f threads); start with no history %.2f CPU-s, peak %.0f MB\n"
                "first start %.2f CPU-s: the history adds %.2f CPU-s = %.2f x the listing (goal <= 1.5), "
                "peak %.0f MB (+%.0f MB), settled %.0f MB (+%.0f MB)\n"
                "second start %.2f CPU-s: the history adds %.2f CPU-s (goal <= 0.5), peak %.0f MB (+%.0f MB), "
                "settled %.0f MB (+%.0f MB); memory goal: < 64 MB added\n",
        listing.processCpuMs / 1e3, listing.listed, empty.processCpuMs / 1e3, empty.peakMB, first.processCpuMs / 1e3,
        firstAdds, firstAdds / (listing.processCpuMs / 1e3), first.peakMB, first.peakMB - empty.peakMB, first.rssMB,
        first.rssMB - empty.rssMB, second.processCpuMs / 1e3, (second.processCpuMs - empty.processCpuMs) / 1e3,
        second.peakMB, second.peakMB - empty.peakMB, second.rssMB, second.rssMB - empty.rssMB);
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> status = StartupProcess::runChildIfRequested(argc, argv))
        return *status;
    // As the app's entry does, so that its windows draw with the same graphics API.
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportHistoryCost();
    reportReady();
    return 0;
}
