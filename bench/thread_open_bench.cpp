// Opening the largest thread (a 50 MB Claude session of about a thousand turns, with its run
// records) in a signed-in window, as a click in the sidebar does, beside the storage layer's own
// complete load of the same file in the same run: how long until the latest messages are on screen,
// how long until the whole thread is loaded (its runs joined) and drawn, the GUI thread's longest
// stretch of work meanwhile (the CPU time of one event's handling: under Xvfb the GUI thread also
// waits for drawing, which is not its work), and the memory of the whole process tree (the app and
// the web engine's processes) with the thread open, and the CPU time the whole process tree spends over the
// ten seconds after, with nothing done. With the transcript page and with the native
// list. Each open runs in a process of its own, from a small thread of the same project on show, so
// that nothing of an earlier open is cached and the views exist as they do after a first click.
// Needs a display, as the window benchmarks do.

#include "app/app_palette.h"
#include "app/window_qml_plugins.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "gui_stretch_application.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "startup_process.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "ui/webtranscript/document_cache.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using StartupProcess::cpuMs;

namespace {

constexpr const char *openArgument = "--measure-thread-open";

// With CORVANE_BENCH_TRACE=1 the child says on stderr what happened when, in milliseconds since the
// click: each render of the page started and drawn, each showing of the thread, the end of the load,
// and every event whose handling took the GUI thread more than 15 ms (its receiver and type).
QElapsedTimer g_clock;
const bool g_tracing = qEnvironmentVariableIntValue("CORVANE_BENCH_TRACE") == 1;

double sinceClick()
{
    return g_clock.isValid() ? double(g_clock.nsecsElapsed()) / 1e6 : 0;
}

template <typename... Values> void trace(const char *format, Values... values)
{
    if (g_tracing && g_clock.isValid()) {
        std::fprintf(stderr, "%8.1f ms  ", sinceClick());
        std::fprintf(stderr, format, values...);
        std::fputc('\n', stderr);
    }
}

// The proportional set size of this process and all its descendants, in MB.
double processTreePssMB()
{
    double kilobytes = 0;
    const QList<qint64> tree = BenchMeasure::processTreeStats().keys();
    for (const qint64 pid : tree) {
        QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kilobytes += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    return kilobytes / 1024.0;
}

// The rows the native list made, each with its kind and the objects its delegate holds (items,
// handlers, popups and the helpers behind them): what the polish that made them had to create.
void traceRowObjects(const QQuickItem *list)
{
    const auto *rows = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!rows)
        return;
    int total = 0;
    int made = 0;
    for (const QQuickItem *row : rows->childItems()) {
        if (!row->property("messageId").isValid())
            continue;
        const QObject *bubble = row->findChild<QObject *>(u"bubblePresentation"_s);
        const int objects = int(row->findChildren<QObject *>().size()) + 1;
        total += objects;
        ++made;
        std::fprintf(stderr, "row %-40s kind %d user %d visible %d height %6.0f: %5d objects\n",
            qPrintable(row->property("messageId").toString().left(40)), bubble ? bubble->property("kind").toInt() : -1,
            bubble ? int(bubble->property("isUser").toBool()) : -1, int(row->isVisible()), row->height(), objects);
    }
    std::fprintf(stderr, "%d rows made, %d objects\n", made, total);
}

// The child: a signed-in window over the corpus opens the largest thread cold, and reports.
int measureOpen(int argc, char **argv)
{
    const bool page = qEnvironmentVariableIntValue("CORVANE_BENCH_PAGE") == 1;
    // The engine refuses to start its sandbox as root (the tests' machines run as root).
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    GuiStretchApplication app(argc, argv);
    app.longEvent = [](double ms, QObject *receiver, QEvent *event) {
        trace("%.1f ms of work: event %d for a %s", ms, int(event->type()),
            receiver ? receiver->metaObject()->className() : "?");
    };
    QGuiApplication::setApplicationName(u"Corvane"_s);
    QGuiApplication::setOrganizationName(u"qel"_s);
    QGuiApplication::setPalette(AppPalette::dark());
    QQuickStyle::setStyle(u"Basic"_s);
    UserDefaults::setValue(Preferences::threadMaxAgeDays.key, 0);
    UserDefaults::setValue(Preferences::threadMaxPrimaryThreads.key, 100000);
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, page);

    StartupProcess::MainWindow main = StartupProcess::openMainWindow(StartupProcess::signedInServices());
    if (!main.window)
        return 1;
    std::unique_ptr<AppViewModel> &window = main.viewModel;
    std::unique_ptr<QQmlApplicationEngine> &engine = main.engine;
    QQuickWindow *quickWindow = main.window;
    Conversation &conversation = window->conversationFeature();

    // A new window opens on a new chat: once its start is over (the sessions listed, the background
    // work done), it shows the small thread, as a window shows a thread when the user clicks another.
    if (!StartupProcess::runEventsUntil(
            [&] {
                return StartupProcess::listedPrimaryThreads(*window) >= 2
                    && quickWindow->findChild<QObject *>(u"mainShell"_s)
                    && !window->sessionFeature().state().isRefreshing.get() && BackgroundJob::running() == 0;
            },
            120000)) {
        std::fprintf(
            stderr, "the window never listed the threads (%d listed)\n", StartupProcess::listedPrimaryThreads(*window));
        return 1;
    }
    std::optional<QString> threadID;
    std::optional<QString> smallThreadID;
    for (const ClaudeThreadFolder &folder : window->threadsFeature().state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind != ClaudeThreadKind::Primary)
                continue;
            if (thread.sessionID == qEnvironmentVariable("CORVANE_BENCH_THREAD"))
                threadID = thread.id;
            else
                smallThreadID = thread.id;
        }
    }
    if (!threadID || !smallThreadID) {
        std::fprintf(stderr, "the window does not list both threads\n");
        return 1;
    }
    bool smallLoaded = false;
    const auto smallLoad
        = QObject::connect(&conversation, &Conversation::threadLoaded, quickWindow, [&] { smallLoaded = true; });
    window->sidebar()->selectThread(*smallThreadID);
    StartupProcess::runEventsUntil([&] { return smallLoaded && BackgroundJob::running() == 0; }, 60000);
    QObject::disconnect(smallLoad);
    // The page shows it, or the list does.
    StartupProcess::runEventsUntil(
        [&] {
            const auto pages = quickWindow->findChildren<WebTranscriptCoordinator *>(u"webTranscriptCoordinator"_s);
            return !page || std::ranges::any_of(pages, [](const WebTranscriptCoordinator *coordinator) {
                return coordinator->state().hasCompletedInitialConversationRender
                    && !coordinator->state().isRenderInFlight && !coordinator->state().pendingRender;
            });
        },
        60000);
    // Drawn once without the thread, and quiet.
    bool drawn = false;
    const auto frames = QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] { drawn = true; });
    quickWindow->update();
    StartupProcess::runEventsUntil([&] { return drawn; }, 10000);
    QObject::disconnect(frames);

    // The page's renders: those started and those it reported drawn, and when the last was drawn. The
    // conversation's page is made when a conversation first shows, so each poll follows the pages
    // there are.
    int rendersStarted = 0;
    int rendersReady = 0;
    double lastReadyMs = 0;
    QList<QPointer<WebTranscriptCoordinator>> followed;
    const auto followPages = [&] {
        for (WebTranscriptCoordinator *coordinator :
            quickWindow->findChildren<WebTranscriptCoordinator *>(u"webTranscriptCoordinator"_s)) {
            if (followed.contains(coordinator))
                continue;
            followed.append(coordinator);
            QObject::connect(coordinator, &WebTranscriptCoordinator::renderStarted, quickWindow, [&, coordinator] {
                ++rendersStarted;
                trace("a render of %lld messages started",
                    qlonglong(
                        coordinator->state().lastRenderKey ? coordinator->state().lastRenderKey->messagesCount : 0));
            });
            QObject::connect(coordinator, &WebTranscriptCoordinator::renderReady, quickWindow, [&, coordinator] {
                if (coordinator->content().messages.isEmpty() || !g_clock.isValid())
                    return;
                ++rendersReady;
                lastReadyMs = sinceClick();
                trace("the page drew %lld messages", qlonglong(coordinator->content().messages.size()));
            });
        }
    };
    followPages();

    // The native list has made the row of the thread's newest message (in the polish before a frame).
    auto *list = quickWindow->findChild<QQuickItem *>(u"messageList"_s);
    const auto listShowsMessages = [&] {
        if (!list)
            list = quickWindow->findChild<QQuickItem *>(u"messageList"_s);
        const auto *rows = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!rows || window->messagesFeature().list().isEmpty())
            return false;
        const QString last = window->messagesFeature().list().constLast().id;
        return std::ranges::any_of(
            rows->childItems(), [&](const QQuickItem *row) { return row->property("messageId").toString() == last; });
    };
    double latestMs = 0; // the first frame with the latest messages on screen
    double loadedMs = 0; // the load is over
    double doneMs = 0; // the view has what the load gave: the page has drawn the render it set off
    double drawnMs = 0; // the first frame after that
    int startedAtLoad = 0;
    QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] {
        const double now = sinceClick();
        const bool shown = page ? rendersReady > 0 : listShowsMessages();
        if (latestMs == 0 && shown)
            latestMs = now;
        if (doneMs > 0 && drawnMs == 0)
            drawnMs = now;
    });
    QObject::connect(&conversation, &Conversation::threadLoaded, quickWindow, [&] {
        trace("the load is over");
        if (loadedMs == 0) {
            loadedMs = sinceClick();
            startedAtLoad = rendersStarted;
        }
    });

    const double cpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    app.measuring = true;
    g_clock.start();
    QObject::connect(&conversation, &Conversation::threadShown, quickWindow,
        [&] { trace("the thread shows %lld messages", qlonglong(window->messagesFeature().list().size())); });
    window->sidebar()->selectThread(*threadID);
    const bool finished = StartupProcess::runEventsUntil(
        [&] {
            const double now = sinceClick();
            followPages();
            if (loadedMs > 0 && doneMs == 0) {
                // The native list lays the result out for the next frame. The page renders it anew
                // (a render starts soon after the load; a newer one may overtake it), unless the render
                // it has shows it already: done once every page that shows messages is idle and has drawn
                // since the load.
                const bool idle
                    = std::ranges::all_of(followed, [](const QPointer<WebTranscriptCoordinator> &coordinator) {
                          return !coordinator || coordinator->content().messages.isEmpty()
                              || (!coordinator->state().isRenderInFlight && !coordinator->state().pendingRender);
                      });
                if (!page)
                    doneMs = now;
                else if (idle && rendersStarted > startedAtLoad && lastReadyMs > loadedMs)
                    doneMs = lastReadyMs;
                else if (idle && rendersStarted == startedAtLoad && now - loadedMs > 250)
                    doneMs = drawnMs = std::max(loadedMs, lastReadyMs); // drawn already
                if (doneMs > 0)
                    quickWindow->update();
            }
            return drawnMs > 0 && latestMs > 0;
        },
        120000);
    if (!finished) {
        for (const WebTranscriptCoordinator *coordinator : std::as_const(followed)) {
            if (!coordinator)
                continue;
            std::fprintf(stderr, "page: %lld messages, in flight %d, pending %d, loaded %d\n",
                qlonglong(coordinator->content().messages.size()), int(coordinator->state().isRenderInFlight),
                int(bool(coordinator->state().pendingRender)), int(coordinator->state().hasLoadedPage));
        }
        std::fprintf(stderr, "the thread never finished opening (latest %.0f ms, loaded %.0f ms, renders %d of %d)\n",
            latestMs, loadedMs, rendersReady, rendersStarted);
        return 1;
    }
    const double longest = app.worstStretch;
    app.measuring = false;
    if (!page && g_tracing)
        traceRowObjects(list);
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    // The memory once what the open set off has settled.
    StartupProcess::runEventsUntil([] { return BackgroundJob::running() == 0; }, 60000);
    QElapsedTimer settle;
    settle.start();
    StartupProcess::runEventsUntil([&] { return settle.elapsed() > 2000; }, 5000);
    const double pss = processTreePssMB();
    // What the window, drawn and left alone, costs the whole process tree (the app, the page's
    // engine and the agents' children) over the next ten seconds: nothing on screen changes but the
    // caret, so little more than its blink should be drawn.
    int idleFrames = 0;
    const QMetaObject::Connection counting
        = QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] { ++idleFrames; });
    const double idleStart = BenchMeasure::processTreeCpuSeconds();
    QElapsedTimer idle;
    idle.start();
    StartupProcess::runEventsUntil([&] { return idle.elapsed() >= 10000; }, 15000);
    const double idleCpu = BenchMeasure::processTreeCpuSeconds() - idleStart;
    QObject::disconnect(counting);
    std::printf("measured latest_ms=%.1f loaded_ms=%.1f drawn_ms=%.1f longest_ms=%.1f cpu_ms=%.1f pss_mb=%.1f "
                "idle_cpu_s=%.2f idle_frames=%d messages=%lld\n",
        latestMs, loadedMs, drawnMs, longest, cpu, pss, idleCpu, idleFrames,
        qlonglong(window->messagesFeature().list().size()));
    std::fflush(stdout);
    engine.reset();
    window.reset();
    BackgroundJob::waitForAll();
    return 0;
}

BenchCorpus::Corpus g_corpus;
QString g_history; // the folder of the windows' history, see prepareHistory()
ClaudeThreadSummary g_thread;
double g_loadMs = 0;

struct Best {
    double latestMs = 0, loadedMs = 0, drawnMs = 0, longestMs = 0, cpuMs = 0, pssMB = 0, idleCpuS = 0, idleFrames = 0;
};
Best g_best[2];

// The storage layer's complete load of the same file: the reference.
void storageLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ThreadMessagesLoadResult result = ClaudeStorageService::loadThreadMessages(
            g_thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_loadMs = g_loadMs == 0 ? ms : std::min(g_loadMs, ms);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(storageLoad)->Name("LargestThread/StorageLoad")->Unit(benchmark::kMillisecond)->Iterations(3);

void open(benchmark::State &state, bool page)
{
    if (g_corpus.root.isEmpty())
        return state.SkipWithError("the corpus could not be made");
    Best &best = g_best[page ? 1 : 0];
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment environment
            = StartupProcess::environmentFor(home.path(), g_history + u"/claude"_s, g_history + u"/codex"_s);
        environment.insert(u"CORVANE_BENCH_PAGE"_s, page ? u"1"_s : u"0"_s);
        environment.insert(u"CORVANE_BENCH_THREAD"_s, g_thread.sessionID);
        const QHash<QString, double> measures = StartupProcess::measure(openArgument, environment);
        if (measures.isEmpty())
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(measures.value(u"drawn_ms"_s) / 1e3);
        // The best of each measure over the runs: a shared machine only ever adds.
        const auto keep = [&](double &kept, const char *name) {
            const double value = measures.value(QString::fromLatin1(name));
            kept = kept == 0 ? value : std::min(kept, value);
        };
        keep(best.latestMs, "latest_ms");
        keep(best.loadedMs, "loaded_ms");
        keep(best.drawnMs, "drawn_ms");
        keep(best.longestMs, "longest_ms");
        keep(best.cpuMs, "cpu_ms");
        keep(best.pssMB, "pss_mb");
        keep(best.idleCpuS, "idle_cpu_s");
        keep(best.idleFrames, "idle_frames");
        state.counters["messages"] = measures.value(u"messages"_s);
    }
    state.counters["latest_ms"] = best.latestMs;
    state.counters["loaded_ms"] = best.loadedMs;
    state.counters["drawn_ms"] = best.drawnMs;
    state.counters["longest_gui_ms"] = best.longestMs;
    state.counters["cpu_ms"] = best.cpuMs;
    state.counters["pss_MB"] = best.pssMB;
    state.counters["idle_cpu_s"] = best.idleCpuS;
    state.counters["idle_frames"] = best.idleFrames;
}
BENCHMARK_CAPTURE(open, page, true)
    ->Name("LargestThread/OpenInPage")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(open, native, false)
    ->Name("LargestThread/OpenInNativeList")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void report()
{
    if (g_loadMs == 0)
        return;
    std::printf("the %.1f MB thread's storage load: %.0f ms\n", double(QFileInfo(g_thread.transcriptPath).size()) / 1e6,
        g_loadMs);
    for (const bool page : { true, false }) {
        const Best &best = g_best[page ? 1 : 0];
        if (best.drawnMs == 0)
            continue;
        std::printf("%s: latest messages drawn at %.0f ms (goal 200), the whole thread loaded at %.0f ms and drawn at "
                    "%.0f ms = %.1f x the storage load (goal 1000 ms), longest GUI stretch %.1f ms (goal 50), %.1f "
                    "CPU-s, %.0f MB PSS with the thread open (goal 500), then %.2f CPU-s of the whole process "
                    "tree over 10 s with nothing done (goal 0.5), in %.0f frames of the window\n",
            page ? "page" : "native list", best.latestMs, best.loadedMs, best.drawnMs, best.drawnMs / g_loadMs,
            best.longestMs, best.cpuMs / 1e3, best.pssMB, best.idleCpuS, best.idleFrames);
    }
}

// The history the windows read: the 50 MB session (linked, not copied) and a small session of its
// project beside it, the first lines of the large one under an id of its own.
bool prepareHistory(const QString &folder)
{
    const QFileInfo large(g_thread.transcriptPath);
    const QString project = folder + u"/claude/projects/"_s + large.dir().dirName();
    if (!QDir().mkpath(project) || !QDir().mkpath(folder + u"/codex/sessions"_s))
        return false;
    const QString linked = project + u'/' + large.fileName();
    if (::link(QFile::encodeName(large.absoluteFilePath()).constData(), QFile::encodeName(linked).constData()) != 0
        && !QFile::copy(large.absoluteFilePath(), linked))
        return false;
    QFile source(large.absoluteFilePath());
    QFile small(project + u"/0c2b6a8e-51d4-4f1a-9d3e-7b5c1e2f4a60.jsonl"_s);
    if (!source.open(QIODevice::ReadOnly) || !small.open(QIODevice::WriteOnly))
        return false;
    for (int line = 0; line < 60 && !source.atEnd(); ++line)
        small.write(source.readLine().replace(g_thread.sessionID.toLatin1(), "0c2b6a8e-51d4-4f1a-9d3e-7b5c1e2f4a60"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], openArgument) == 0)
        return measureOpen(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The same session the thread loading benchmark reads.
    g_corpus
        = BenchCorpus::singleSession(BenchCorpus::corpusRoot() + u"/thread-loading-claude"_s, false, 50'000'000, 20);
    if (!g_corpus.root.isEmpty()) {
        BenchCorpus::useCorpus(g_corpus);
        for (const ClaudeThreadFolder &folder : ClaudeStorageService::loadThreadSummaries()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.kind == ClaudeThreadKind::Primary)
                    g_thread = thread;
            }
        }
    }
    const QTemporaryDir history;
    if (g_thread.transcriptPath.isEmpty() || !prepareHistory(history.path())) {
        std::fprintf(stderr, "cannot make the history under %s\n", qPrintable(history.path()));
        return 1;
    }
    g_history = history.path();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
