// Memory per turn: one thread of the app's window takes 100 turns, each a message that the real,
// pinned `claude` answers from the loopback mock with a 300-word answer, with the transcript page on
// and each answer on screen before the next message goes. Beside it, in the same run, an empty
// window (the new-chat stage) left alone for as long, sampled as often: what the engine and the app
// take with time alone. Each is a process of its own (the app, its web engine's processes, and the
// CLIs it starts).
//
// Sampled after every turn: the app's resident memory and proportional set size (PSS), its heap in
// use (malloc's own count, so memory the allocator keeps for later is told apart), the engine's
// processes' resident memory and PSS summed, and in the page the number of its elements and its
// script heap. Reported: what each of them grows by per turn over the second half of the turns, once
// the thread's text is on screen, beside the empty window's growth per turn's time; what leaving the
// thread for a new chat gives back; and the whole app's RSS and PSS (this process alone, and with the
// engine's processes) at the first turn, the middle one and the last. CORVANE_BENCH_TURNS and
// CORVANE_BENCH_ANSWER_WORDS change the turns and the answers' length.

#include "agent_clis.h"
#include "bench_turn_script.h"
#include "live_app_window.h"
#include "page_window_probe.h"
#include "platform/serial_file_writer.h"
#include "startup_process.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace BenchTurnScript;

namespace {

constexpr const char *turnsArgument = "--measure-turns";
constexpr const char *emptyWindowArgument = "--measure-empty-window";
// The page's script heap as it is, not in the coarse steps a page gets by default.
constexpr const char *pageMemoryFlag = "--enable-precise-memory-info";

int turnCount()
{
    return qEnvironmentVariableIsSet("CORVANE_BENCH_TURNS") ? qEnvironmentVariableIntValue("CORVANE_BENCH_TURNS") : 100;
}

int answerWords()
{
    return qEnvironmentVariableIsSet("CORVANE_BENCH_ANSWER_WORDS")
        ? qEnvironmentVariableIntValue("CORVANE_BENCH_ANSWER_WORDS")
        : 300;
}

struct Sample {
    double appMB = 0; // resident
    double heapMB = 0; // malloc's memory in use
    double engineMB = 0; // the engine's processes, resident
    double appPssMB = 0; // proportional set size
    double enginePssMB = 0;
    double elements = 0; // of the page
    double scriptHeapMB = 0; // the page's script heap in use
};

Sample sample(QQuickWindow &window)
{
    const struct mallinfo2 heap = mallinfo2();
    const QString self = QString::number(getpid());
    Sample taken{ double(PageWindowProbe::statusKilobytes(self, "VmRSS")) / 1024,
        double(heap.uordblks + heap.hblkhd) / (1024 * 1024), double(PageWindowProbe::engineResidentKilobytes()) / 1024,
        double(PageWindowProbe::proportionalKilobytes(self)) / 1024,
        double(PageWindowProbe::engineProportionalKilobytes()) / 1024, 0, 0 };
    if (QQuickItem *page = PageWindowProbe::transcriptPage(window)) {
        const QVariantList counts = PageWindowProbe::evaluate(page,
            u"[document.getElementsByTagName('*').length,"
            " (performance.memory ? performance.memory.usedJSHeapSize : 0) / 1048576]"_s)
                                        .toList();
        taken.elements = counts.value(0).toDouble();
        taken.scriptHeapMB = counts.value(1).toDouble();
    }
    return taken;
}

// Growth per turn of each measure from the turn halfway to the last.
void printGrowth(const std::vector<Sample> &samples, const char *prefix)
{
    const Sample &from = samples[samples.size() / 2];
    const Sample &to = samples.back();
    const double turns = double(samples.size() - 1 - samples.size() / 2);
    std::printf("%sapp_mb_per_turn=%.3f %sheap_mb_per_turn=%.3f %sengine_mb_per_turn=%.3f %selements_per_turn=%.1f "
                "%sscript_heap_mb_per_turn=%.3f %sapp_mb=%.1f %sheap_mb=%.1f %sengine_mb=%.1f %selements=%.0f ",
        prefix, (to.appMB - from.appMB) / turns, prefix, (to.heapMB - from.heapMB) / turns, prefix,
        (to.engineMB - from.engineMB) / turns, prefix, (to.elements - from.elements) / turns, prefix,
        (to.scriptHeapMB - from.scriptHeapMB) / turns, prefix, to.appMB, prefix, to.heapMB, prefix, to.engineMB, prefix,
        to.elements);
    std::printf(
        "%sstart_app_mb=%.1f %sstart_engine_mb=%.1f ", prefix, samples.front().appMB, prefix, samples.front().engineMB);
}

// The whole app's memory (this process, and with the engine's processes) at the first turn, the
// middle one and the last.
void printAtTurns(const std::vector<Sample> &samples)
{
    for (const size_t turn : { size_t(1), (samples.size() - 1) / 2, samples.size() - 1 }) {
        if (turn >= samples.size())
            continue;
        const Sample &s = samples[turn];
        std::printf("turn%zu_app_rss_mb=%.1f turn%zu_app_pss_mb=%.1f turn%zu_all_rss_mb=%.1f turn%zu_all_pss_mb=%.1f ",
            turn, s.appMB, turn, s.appPssMB, turn, s.appMB + s.engineMB, turn, s.appPssMB + s.enginePssMB);
    }
}

void printTrace(const std::vector<Sample> &samples)
{
    if (!qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE"))
        return;
    for (size_t turn = 0; turn < samples.size(); ++turn) {
        const Sample &s = samples[turn];
        std::fprintf(stderr,
            "turn %3zu app %.1f MB (PSS %.1f) heap %.1f MB engine %.1f MB (PSS %.1f) elements %.0f script heap %.1f "
            "MB\n",
            turn, s.appMB, s.appPssMB, s.heapMB, s.engineMB, s.enginePssMB, s.elements, s.scriptHeapMB);
    }
}

int measureTurns(int argc, char **argv)
{
    LiveAppWindow::prepareBeforeApplication(pageMemoryFlag);
    QGuiApplication app(argc, argv);
    LiveAppWindow::prepareApplication(true);
    const int turns = turnCount();
    auto live
        = LiveAppWindow::open(mockScript(turns, answerWords()), { u"--chunk"_s, u"24"_s, u"--delay-ms"_s, u"1"_s });
    if (!live) {
        std::fprintf(stderr, "%s\n", qPrintable(live.error()));
        return 1;
    }
    AppViewModel &window = (*live)->viewModel();
    QQuickWindow &quickWindow = (*live)->window();
    window.threadsFeature().startNewThread((*live)->projectFolder(u"app"_s));
    QCoreApplication::processEvents();

    std::vector<Sample> samples{ sample(quickWindow) };
    QString session;
    QElapsedTimer wall;
    wall.start();
    for (int turn = 1; turn <= turns; ++turn) {
        const std::expected<QString, QString> ran = (*live)->runMessage(promptOf(turn));
        if (!ran) {
            std::fprintf(stderr, "turn %d: %s\n", turn, qPrintable(ran.error()));
            return 1;
        }
        if (!ran->isEmpty())
            session = *ran;
        if (turn == 1 && !session.isEmpty())
            window.sidebar()->selectThread(session);
        // The answer is on screen before the next message goes.
        const QString shown = u"(function () { const t = document.body ? document.body.textContent : '';"
                              " return t.includes(%1); })()"_s.arg(PageWindowProbe::scriptString(endMarker(turn)));
        if (!StartupProcess::runEventsUntil(
                [&] {
                    QQuickItem *page = PageWindowProbe::transcriptPage(quickWindow);
                    return page && PageWindowProbe::evaluate(page, shown).toBool();
                },
                30000)) {
            std::fprintf(stderr, "turn %d is not on the page\n", turn);
            return 1;
        }
        samples.push_back(sample(quickWindow));
    }
    const double turnMs = double(wall.elapsed()) / turns;

    // Leaving the thread for a new chat.
    window.threadsFeature().startNewThread((*live)->projectFolder(u"app"_s));
    StartupProcess::runEventsUntil([] { return false; }, 5000);
    const Sample left = sample(quickWindow);
    printTrace(samples);
    std::printf("measured turn_ms=%.0f turns=%d ", turnMs, turns);
    printGrowth(samples, "");
    printAtTurns(samples);
    std::printf("left_app_mb=%.1f left_heap_mb=%.1f left_engine_mb=%.1f\n", left.appMB, left.heapMB, left.engineMB);
    std::fflush(stdout);
    BackgroundJob::waitForAll();
    SerialFileWriter::flushAll();
    (*live)->endMock();
    std::_Exit(0);
}

int measureEmptyWindow(int argc, char **argv)
{
    LiveAppWindow::prepareBeforeApplication(pageMemoryFlag);
    QGuiApplication app(argc, argv);
    LiveAppWindow::prepareApplication(true);
    const int turns = turnCount();
    auto live = LiveAppWindow::open(mockScript(1, 1), {});
    if (!live) {
        std::fprintf(stderr, "%s\n", qPrintable(live.error()));
        return 1;
    }
    const qint64 turnMs = qEnvironmentVariableIntValue("CORVANE_BENCH_TURN_MS");
    std::vector<Sample> samples{ sample((*live)->window()) };
    for (int turn = 1; turn <= turns; ++turn) {
        StartupProcess::runEventsUntil([] { return false; }, std::max<qint64>(turnMs, 100));
        samples.push_back(sample((*live)->window()));
    }
    printTrace(samples);
    std::printf("measured turn_ms=%lld turns=%d ", qlonglong(turnMs), turns);
    printGrowth(samples, "");
    std::printf("\n");
    std::fflush(stdout);
    (*live)->endMock();
    std::_Exit(0);
}

QHash<QString, double> g_thread;
QHash<QString, double> g_empty;

void thread(benchmark::State &state)
{
    if (!AgentClis::executable(AgentCli::Claude))
        return state.SkipWithError("the pinned claude is not installed (scripts/install-agent-clis.sh)");
    QTemporaryDir home;
    for (auto _ : state) {
        g_thread = StartupProcess::measure(turnsArgument,
            StartupProcess::environmentFor(home.path(), home.filePath(u".claude"_s), home.filePath(u".codex"_s)));
        if (g_thread.isEmpty())
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(g_thread.value(u"turn_ms"_s) * g_thread.value(u"turns"_s) / 1e3);
    }
    for (const char *name : { "app_mb_per_turn", "heap_mb_per_turn", "engine_mb_per_turn", "elements_per_turn" })
        state.counters[name] = g_thread.value(QString::fromLatin1(name));
}
BENCHMARK(thread)->Name("Turns/OneThread")->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void emptyWindow(benchmark::State &state)
{
    if (g_thread.isEmpty())
        return state.SkipWithError("no turns to stand beside");
    QTemporaryDir home;
    QProcessEnvironment environment
        = StartupProcess::environmentFor(home.path(), home.filePath(u".claude"_s), home.filePath(u".codex"_s));
    environment.insert(u"CORVANE_BENCH_TURN_MS"_s, QString::number(qint64(g_thread.value(u"turn_ms"_s))));
    for (auto _ : state) {
        g_empty = StartupProcess::measure(emptyWindowArgument, environment);
        if (g_empty.isEmpty())
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(g_empty.value(u"turn_ms"_s) * g_empty.value(u"turns"_s) / 1e3);
    }
    for (const char *name : { "app_mb_per_turn", "heap_mb_per_turn", "engine_mb_per_turn" })
        state.counters[name] = g_empty.value(QString::fromLatin1(name));
}
BENCHMARK(emptyWindow)->Name("Turns/EmptyWindowAsLong")->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void report()
{
    if (g_thread.isEmpty() || g_empty.isEmpty())
        return;
    const auto &t = g_thread;
    const auto &e = g_empty;
    std::printf("%.0f turns of %d words in one thread, %.1f s a turn, beside an empty window for as long; growth per "
                "turn over the second half:\n"
                "  app resident %.2f MB (heap in use %.2f MB) beside %.2f MB (%.2f MB)\n"
                "  engine resident %.2f MB beside %.2f MB; page elements %+.0f, script heap %+.3f MB\n"
                "  at the end: app %.0f MB (from %.0f), engine %.0f MB (from %.0f), %.0f elements; empty window: app "
                "%.0f MB, engine %.0f MB\n"
                "  leaving the thread for a new chat: app %.0f MB (heap %.0f MB), engine %.0f MB\n",
        t.value(u"turns"_s), answerWords(), t.value(u"turn_ms"_s) / 1e3, t.value(u"app_mb_per_turn"_s),
        t.value(u"heap_mb_per_turn"_s), e.value(u"app_mb_per_turn"_s), e.value(u"heap_mb_per_turn"_s),
        t.value(u"engine_mb_per_turn"_s), e.value(u"engine_mb_per_turn"_s), t.value(u"elements_per_turn"_s),
        t.value(u"script_heap_mb_per_turn"_s), t.value(u"app_mb"_s), t.value(u"start_app_mb"_s),
        t.value(u"engine_mb"_s), t.value(u"start_engine_mb"_s), t.value(u"elements"_s), e.value(u"app_mb"_s),
        e.value(u"engine_mb"_s), t.value(u"left_app_mb"_s), t.value(u"left_heap_mb"_s), t.value(u"left_engine_mb"_s));
    const int turns = int(t.value(u"turns"_s));
    for (const int turn : { 1, turns / 2, turns }) {
        const auto at
            = [&](const char *measure) { return t.value(u"turn%1_%2"_s.arg(turn).arg(QLatin1StringView(measure))); };
        std::printf("  turn %3d: app RSS %.0f MB, PSS %.0f MB; with the engine's processes RSS %.0f MB, PSS %.0f MB\n",
            turn, at("app_rss_mb"), at("app_pss_mb"), at("all_rss_mb"), at("all_pss_mb"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], turnsArgument) == 0)
        return measureTurns(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], emptyWindowArgument) == 0)
        return measureEmptyWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
