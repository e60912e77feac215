// Ten runs at once in one window of the app, with the transcript page on: ten chats each send a
// message that the real, pinned `claude` answers from the loopback mock with a 40 KB markdown answer
// streamed in small pieces, while the window hops from chat to chat every 400 ms so that the page
// shows each answer as it streams. Beside it, in the same run, the same ten runs with the page off
// (the native message list). Each start is a process of its own (the app, its web engine's
// processes, and the CLIs it starts), measured three times; the medians are reported.
//
// Measured: the peak resident memory of the app's process and of the engine's processes (sampled
// every 50 ms off the GUI thread and summed, so the peak is of the sum at one moment; the high-water
// marks of the app and of the engine's processes still alive at the end are given too), the GUI
// thread's CPU time and its longest
// stall (how late a 16 ms timer fired), and the wall time from the first send until every run has
// ended. Every answer is then checked three ways: the CLI's transcript holds it exactly, the app's
// run record holds it exactly, and the page, showing each chat in turn, holds its first and last
// words. The CLIs' and the mock's memory is theirs, not counted.

#include "agent_clis.h"
#include "app/window_qml_plugins.h"
#include "bench_answers.h"
#include "bench_measure.h"
#include "live_app_window.h"
#include "page_window_probe.h"
#include "platform/serial_file_writer.h"
#include "startup_process.h"
#include "storage/agent_run_store.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 10;
constexpr qsizetype answerBytes = 40 * 1024;
constexpr const char *pageOnArgument = "--measure-ten-runs-page-on";
constexpr const char *pageOffArgument = "--measure-ten-runs-page-off";

QString marker(int run, bool end)
{
    return end ? u"End of answer %1 of the ten."_s.arg(run, 2, 10, QLatin1Char('0'))
               : u"Answer %1 of the ten runs."_s.arg(run, 2, 10, QLatin1Char('0'));
}

// A run's answer: markdown as the agents write it, about 40 KB, opening and closing with plain
// sentences that name the run (so that no answer can pass for another's).
QString answerOf(int run)
{
    BenchAnswers::AnswerWriter writer(quint32(1000 + run));
    QString body;
    while (body.size() < answerBytes)
        body += writer.answer();
    return marker(run, false) + u"\n\n"_s + body.trimmed() + u"\n\n"_s + marker(run, true);
}

QString promptOf(int run)
{
    return u"TEN-RUNS-%1 write the answer"_s.arg(run, 2, 10, QLatin1Char('0'));
}

QJsonObject textReply(const QString &text)
{
    return { { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
}

QJsonObject mockScript()
{
    QJsonArray prompts;
    for (int run = 0; run < runs; ++run) {
        prompts.append(QJsonObject{ { u"contains"_s, promptOf(run).section(u' ', 0, 0) },
            { u"replies"_s, QJsonArray{ textReply(answerOf(run)) } } });
    }
    // Whatever else the CLI asks gets a short answer.
    return { { u"prompts"_s, prompts }, { u"replies"_s, QJsonArray{ textReply(u"ok"_s) } } };
}

// Samples the resident memory of this process and of the engine's processes every 50 ms on a
// thread of its own, keeping the peak of the sum.
class MemorySampler
{
public:
    MemorySampler()
        : m_thread([this] {
            while (!m_stop.load()) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    { }
    ~MemorySampler() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double peakTotalMB() const { return double(m_peakTotal.load()) / 1024; }
    double peakEngineMB() const { return double(m_peakEngine.load()) / 1024; }
    int engineProcessCount() const { return m_engineProcesses.load(); }

private:
    void sample()
    {
        qint64 engine = 0;
        const QStringList processes = PageWindowProbe::engineProcesses();
        for (const QString &pid : processes)
            engine += PageWindowProbe::statusKilobytes(pid, "VmRSS");
        const qint64 total = engine + PageWindowProbe::statusKilobytes(QString::number(getpid()), "VmRSS");
        m_peakTotal = std::max(m_peakTotal.load(), total);
        m_peakEngine = std::max(m_peakEngine.load(), engine);
        m_engineProcesses = std::max(m_engineProcesses.load(), int(processes.size()));
    }

    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_peakTotal = 0;
    std::atomic<qint64> m_peakEngine = 0;
    std::atomic<int> m_engineProcesses = 0;
    std::thread m_thread;
};

// How late a 16 ms timer on the GUI thread fires: the GUI thread's longest stall.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            if (m_last >= 0) {
                const double late = now - m_last - 16;
                m_worst = std::max(m_worst, late);
                m_lates.push_back(late);
            }
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double worstMs() const { return m_worst; }
    double p99Ms() const
    {
        if (m_lates.empty())
            return 0;
        std::vector<double> sorted = m_lates;
        std::ranges::sort(sorted);
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = -1;
    double m_worst = 0;
    std::vector<double> m_lates;
};

// The assistant's text of a session's transcript, block after block.
QString transcriptAnswer(const QString &claudeConfigDir, const QString &sessionID)
{
    QString answer;
    QDirIterator it(
        claudeConfigDir + u"/projects"_s, { sessionID + u".jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {};
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(u"type"_s).toString() != u"assistant"_s)
            continue;
        for (const QJsonValue &block : entry.value(u"message"_s).toObject().value(u"content"_s).toArray()) {
            if (block.toObject().value(u"type"_s).toString() == u"text"_s)
                answer += block.toObject().value(u"text"_s).toString();
        }
    }
    return answer;
}

// The child: one window, ten runs, the page on or off.
int measureTenRuns(int argc, char **argv, bool pageOn)
{
    LiveAppWindow::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    LiveAppWindow::prepareApplication(pageOn);
    auto live = LiveAppWindow::open(mockScript(), { u"--chunk"_s, u"24"_s, u"--delay-ms"_s, u"3"_s });
    if (!live) {
        std::fprintf(stderr, "%s\n", qPrintable(live.error()));
        return 1;
    }
    AppViewModel *window = &(*live)->viewModel();
    QQuickWindow *quickWindow = &(*live)->window();
    AgentRunStore *store = &(*live)->runStore();
    const QString project = (*live)->projectFolder(u"app"_s);

    MemorySampler memory;
    StallWatch stalls;
    const double guiCpuStart = StartupProcess::cpuMs(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    for (int run = 0; run < runs; ++run) {
        window->threadsFeature().startNewThread(project);
        QCoreApplication::processEvents();
        SendMessageRequest request;
        request.prompt = promptOf(run);
        window->sendController().sendMessage(request);
        if (!StartupProcess::runEventsUntil(
                [&] { return window->runsFeature().state().runs.size() == run + 1; }, 30000)) {
            std::fprintf(stderr, "run %d did not start\n", run);
            return 1;
        }
    }
    // While the runs stream, the window shows each of them in turn.
    QStringList sessions;
    QTimer hop;
    int hops = 0;
    QObject::connect(&hop, &QTimer::timeout, [&] {
        for (const auto &entry : std::as_const(window->runsFeature().state().runs)) {
            if (entry.pendingRunSessionID && !sessions.contains(*entry.pendingRunSessionID))
                sessions.append(*entry.pendingRunSessionID);
        }
        if (sessions.isEmpty())
            return;
        window->sidebar()->selectThread(sessions[hops++ % sessions.size()]);
    });
    hop.start(400);
    const bool ended = StartupProcess::runEventsUntil(
        [&] { return window->runsFeature().state().runs.isEmpty() && BackgroundJob::running() == 0; }, 10 * 60 * 1000);
    const double streamedMs = double(wall.nsecsElapsed()) / 1e6;
    const double guiCpuMs = StartupProcess::cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiCpuStart;
    hop.stop();
    stalls.stop();
    if (!ended) {
        std::fprintf(stderr, "the runs did not end\n");
        return 1;
    }
    SerialFileWriter::flushAll();

    // Every answer, saved exactly: in the CLI's transcript and in the app's run records.
    int exactTranscripts = 0;
    int exactRecords = 0;
    QHash<QString, int> runOfSession;
    for (const QString &session : std::as_const(sessions)) {
        const QString saved = transcriptAnswer((*live)->claudeConfigFolder(), session);
        int run = -1;
        for (int candidate = 0; candidate < runs && run < 0; ++candidate)
            run = saved.startsWith(marker(candidate, false)) ? candidate : -1;
        if (run < 0) {
            std::fprintf(stderr, "session %s: no answer in its transcript\n", qPrintable(session));
            continue;
        }
        runOfSession.insert(session, run);
        const QString expected = answerOf(run);
        exactTranscripts += saved == expected;
        const QList<AgentRunRecord> records = store->loadRuns(session).result();
        exactRecords += records.size() == 1 && records.first().finalSummary == expected;
        if (saved != expected || records.size() != 1 || records.first().finalSummary != expected)
            std::fprintf(stderr, "session %s (run %d): transcript %s, %lld records\n", qPrintable(session), run,
                saved == expected ? "exact" : "differs", qlonglong(records.size()));
    }
    const double appPeakMB = BenchMeasure::statusMegabytes("VmHWM");
    double engineHighWaterMB = 0;
    for (const QString &pid : PageWindowProbe::engineProcesses())
        engineHighWaterMB += double(PageWindowProbe::statusKilobytes(pid, "VmHWM")) / 1024;
    memory.stop();

    // The page shows each chat's whole answer: its first and its last sentence.
    int shownOnPage = 0;
    if (pageOn) {
        for (auto it = runOfSession.cbegin(); it != runOfSession.cend(); ++it) {
            window->sidebar()->selectThread(it.key());
            const QString script = u"(function () { const t = document.body ? document.body.textContent : '';"
                                   " return t.includes(%1) && t.includes(%2); })()"_s.arg(
                                       PageWindowProbe::scriptString(marker(it.value(), false)),
                                       PageWindowProbe::scriptString(marker(it.value(), true)));
            shownOnPage += StartupProcess::runEventsUntil(
                [&] {
                    QQuickItem *page = PageWindowProbe::transcriptPage(*quickWindow);
                    return page && PageWindowProbe::evaluate(page, script).toBool();
                },
                20000);
        }
    }

    std::printf("measured streamed_ms=%.1f gui_cpu_ms=%.1f stall_max_ms=%.1f stall_p99_ms=%.1f app_peak_mb=%.1f "
                "engine_peak_mb=%.1f total_peak_mb=%.1f engine_hwm_mb=%.1f engine_processes=%d sessions=%lld "
                "exact_transcripts=%d exact_records=%d shown_on_page=%d hops=%d\n",
        streamedMs, guiCpuMs, stalls.worstMs(), stalls.p99Ms(), appPeakMB, memory.peakEngineMB(), memory.peakTotalMB(),
        engineHighWaterMB, memory.engineProcessCount(), qlonglong(sessions.size()), exactTranscripts, exactRecords,
        shownOnPage, hops);
    std::fflush(stdout);
    // The measures are out and every store is written: the process ends here, without taking the
    // window's item tree down piece by piece (which is not what is measured).
    BackgroundJob::waitForAll();
    SerialFileWriter::flushAll();
    (*live)->endMock();
    std::_Exit(0);
}

// The parent: three starts of a kind, medians reported.
struct Medians {
    QHash<QString, double> values;
};
Medians g_pageOn;
Medians g_pageOff;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void tenRuns(benchmark::State &state, bool pageOn)
{
    if (!AgentClis::executable(AgentCli::Claude))
        return state.SkipWithError("the pinned claude is not installed (scripts/install-agent-clis.sh)");
    QTemporaryDir homes;
    QHash<QString, std::vector<double>> measured;
    int start = 0;
    for (auto _ : state) {
        const QString home = homes.filePath(u"home-%1"_s.arg(start++));
        QDir().mkpath(home);
        const QHash<QString, double> measures = StartupProcess::measure(pageOn ? pageOnArgument : pageOffArgument,
            StartupProcess::environmentFor(home, home + u"/.claude"_s, home + u"/.codex"_s));
        if (measures.isEmpty())
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(measures.value(u"streamed_ms"_s) / 1e3);
        for (auto it = measures.cbegin(); it != measures.cend(); ++it)
            measured[it.key()].push_back(it.value());
    }
    Medians &kept = pageOn ? g_pageOn : g_pageOff;
    for (auto it = measured.cbegin(); it != measured.cend(); ++it)
        kept.values.insert(it.key(), median(it.value()));
    for (const char *name : { "app_peak_mb", "engine_peak_mb", "total_peak_mb", "gui_cpu_ms", "stall_max_ms",
             "exact_transcripts", "exact_records", "shown_on_page" })
        state.counters[name] = kept.values.value(QString::fromLatin1(name));
    // Every start must have saved every answer exactly (the smallest count, not the median).
    const auto fewest = [&](const char *name) {
        const std::vector<double> &all = measured[QString::fromLatin1(name)];
        return all.empty() ? 0.0 : *std::ranges::min_element(all);
    };
    if (fewest("exact_transcripts") < runs || fewest("exact_records") < runs
        || (pageOn && fewest("shown_on_page") < runs))
        state.SkipWithError("an answer was not saved or shown exactly");
}
BENCHMARK_CAPTURE(tenRuns, page_on, true)
    ->Name("TenRuns/PageOn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(tenRuns, page_off, false)
    ->Name("TenRuns/PageOff")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void report()
{
    const auto &on = g_pageOn.values;
    const auto &off = g_pageOff.values;
    if (on.isEmpty() || off.isEmpty())
        return;
    std::printf("ten runs at once, medians of 3 starts each; page on beside page off:\n"
                "  app + engine peak %.0f MB (app %.0f MB, engine %.0f MB in %.0f processes) beside %.0f MB (app "
                "%.0f MB): the page adds %.0f MB\n"
                "  GUI thread: CPU %.0f ms beside %.0f ms (%.2f x), longest stall %.0f ms beside %.0f ms, p99 %.0f ms "
                "beside %.0f ms\n"
                "  first send to last run's end %.1f s beside %.1f s; answers saved exactly %0.f/%d transcripts, "
                "%.0f/%d run records (page off %.0f, %.0f); shown whole on the page %.0f/%d\n",
        on.value(u"total_peak_mb"_s), on.value(u"app_peak_mb"_s), on.value(u"engine_peak_mb"_s),
        on.value(u"engine_processes"_s), off.value(u"total_peak_mb"_s), off.value(u"app_peak_mb"_s),
        on.value(u"total_peak_mb"_s) - off.value(u"total_peak_mb"_s), on.value(u"gui_cpu_ms"_s),
        off.value(u"gui_cpu_ms"_s), on.value(u"gui_cpu_ms"_s) / std::max(off.value(u"gui_cpu_ms"_s), 1.0),
        on.value(u"stall_max_ms"_s), off.value(u"stall_max_ms"_s), on.value(u"stall_p99_ms"_s),
        off.value(u"stall_p99_ms"_s), on.value(u"streamed_ms"_s) / 1e3, off.value(u"streamed_ms"_s) / 1e3,
        on.value(u"exact_transcripts"_s), runs, on.value(u"exact_records"_s), runs, off.value(u"exact_transcripts"_s),
        off.value(u"exact_records"_s), on.value(u"shown_on_page"_s), runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], pageOnArgument) == 0)
        return measureTenRuns(argc, argv, true);
    if (argc >= 2 && std::strcmp(argv[1], pageOffArgument) == 0)
        return measureTenRuns(argc, argv, false);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
