// The first word of an answer, from the CLI's stdout to the window's screen: one thread of the app's
// window takes a run of turns, each a message that the real, pinned `claude` answers from the
// loopback mock after a pause, with the transcript page on. For each turn: when the CLI wrote the
// answer's first word on its stdout (read by a pass-through in front of the CLI, which notes the
// time of the first piece that holds it and hands every byte on unchanged), when the word reached
// the page's DOM, and when it first drew legibly (at least 60% opaque and coloured, blurred by at
// most a pixel, itself and every element it is in). All three are the system's wall clock, in
// milliseconds. With the answer's reveal as the page runs it, beside the same turns under reduced
// motion (the page shows each word at once), each a process of its own. Needs a display.

#include "agent_clis.h"
#include "live_app_window.h"
#include "page_legibility.h"
#include "page_window_probe.h"
#include "platform/serial_file_writer.h"
#include "startup_process.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr const char *revealArgument = "--measure-first-word";
constexpr const char *reducedMotionArgument = "--measure-first-word-reduced-motion";
constexpr int turns = 9; // the first, in a new chat, is not counted
// The mock's pause before the answer: the page has drawn the user's message and settled by then.
constexpr int answerDelayMs = 1500;

QString markOf(int turn)
{
    return u"Kestrel%1"_s.arg(turn);
}

QString promptOf(int turn)
{
    return u"FIRSTWORD-%1 answer briefly"_s.arg(turn, 2, 10, QLatin1Char('0'));
}

QJsonObject mockScript()
{
    QJsonArray prompts;
    for (int turn = 1; turn <= turns; ++turn) {
        const QString answer = markOf(turn)
            + u" reads the quotes first: a quoted part is one word, and a backslash escapes the next "
              "character, so paths from the file manager arrive whole."_s;
        prompts.append(QJsonObject{ { u"contains"_s, promptOf(turn).section(u' ', 0, 0) },
            { u"replies"_s,
                QJsonArray{ QJsonObject{
                    { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, answer } } } },
                    { u"delay_ms"_s, answerDelayMs } } } } });
    }
    return { { u"prompts"_s, prompts },
        { u"replies"_s,
            QJsonArray{ QJsonObject{
                { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"ok"_s } } } } } } } };
}

// A `claude` in front of the real one: every byte of its stdout handed on as it comes, and the wall
// time of the first piece that holds a turn's mark appended to the log ("<mark> <ms>").
bool writePassThrough(const QString &folder, const QString &realClaude, const QString &log)
{
    QDir().mkpath(folder + u"/node_modules/.bin"_s);
    QFile script(folder + u"/node_modules/.bin/claude"_s);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write(uR"(#!/usr/bin/python3
import os, re, subprocess, sys, time
child = subprocess.Popen([%1] + sys.argv[1:], stdout=subprocess.PIPE)
seen = set()
while True:
    data = os.read(child.stdout.fileno(), 65536)
    if not data:
        break
    now = time.time() * 1000
    for mark in set(re.findall(rb"Kestrel[0-9]+", data)) - seen:
        seen.add(mark)
        with open(%2, "a") as log:
            log.write("%s %.3f\n" % (mark.decode(), now))
    os.write(1, data)
sys.exit(child.wait())
)"_s.arg(PageWindowProbe::scriptString(realClaude), PageWindowProbe::scriptString(log))
                     .toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QHash<QString, double> stdoutTimes(const QString &log)
{
    QHash<QString, double> times;
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 2)
                times.insert(QString::fromLatin1(fields[0]), fields[1].toDouble());
        }
    }
    return times;
}

// Watches the page for the mark: when a text node holding it is first in the DOM (a mutation
// observer, called as the patch that brings it ends), and the first animation frame in which it is
// legible.
QString watchScript(const QString &mark)
{
    return uR"((function () {
  const mark = %1;
  const now = () => performance.timeOrigin + performance.now();
  window.cvFirstWord = { mark: mark, dom: 0, legible: 0 };
  const find = () => {
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      if (node.nodeValue.includes(mark)) return node.parentElement;
    return null;
  };
  %2
  const observer = new MutationObserver(() => {
    if (!cvFirstWord.dom && find()) { cvFirstWord.dom = now(); observer.disconnect(); }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  (function frame() {
    if (cvFirstWord.mark !== mark) return;
    const element = find();
    if (element && cvLegible(element)) { cvFirstWord.legible = now(); return; }
    requestAnimationFrame(frame);
  })();
  return true;
})())"_s.arg(PageWindowProbe::scriptString(mark), pageLegibilityFunction());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

int measureFirstWords(int argc, char **argv, bool reducedMotion)
{
    LiveAppWindow::prepareBeforeApplication(reducedMotion ? "--force-prefers-reduced-motion" : "");
    QGuiApplication app(argc, argv);
    LiveAppWindow::prepareApplication(true);
    const auto realClaude = AgentClis::executable(AgentCli::Claude);
    const QString folder = QDir::homePath() + u"/clis"_s;
    const QString log = QDir::homePath() + u"/first-words.log"_s;
    if (!realClaude || !writePassThrough(folder, *realClaude, log)) {
        std::fprintf(stderr, "cannot put the pass-through in front of claude\n");
        return 1;
    }
    qputenv("CORVANE_AGENT_CLIS_DIR", QFile::encodeName(folder));
    auto live = LiveAppWindow::open(mockScript(), { u"--chunk"_s, u"100000"_s });
    if (!live) {
        std::fprintf(stderr, "%s\n", qPrintable(live.error()));
        return 1;
    }
    AppViewModel &window = (*live)->viewModel();
    QQuickWindow &quickWindow = (*live)->window();
    window.threadsFeature().startNewThread((*live)->projectFolder(u"app"_s));
    QCoreApplication::processEvents();

    std::vector<double> toDom;
    std::vector<double> toLegible;
    int missed = 0;
    for (int turn = 1; turn <= turns; ++turn) {
        const QString mark = markOf(turn);
        QQuickItem *page = PageWindowProbe::transcriptPage(quickWindow);
        const bool watching = page && PageWindowProbe::evaluate(page, watchScript(mark)).toBool();
        const std::expected<QString, QString> ran = (*live)->runMessage(promptOf(turn));
        if (!ran) {
            std::fprintf(stderr, "turn %d: %s\n", turn, qPrintable(ran.error()));
            return 1;
        }
        if (turn == 1) {
            // The thread the new chat became is shown from now on, as a thread the user continues.
            if (!ran->isEmpty())
                window.sidebar()->selectThread(*ran);
            StartupProcess::runEventsUntil([] { return false; }, 1500);
            continue;
        }
        QVariantMap seen;
        StartupProcess::runEventsUntil(
            [&] {
                page = PageWindowProbe::transcriptPage(quickWindow);
                seen = page ? PageWindowProbe::evaluate(page, u"window.cvFirstWord || null"_s).toMap() : QVariantMap();
                return seen.value(u"mark"_s).toString() == mark && seen.value(u"legible"_s).toDouble() > 0;
            },
            10000);
        const double written = stdoutTimes(log).value(mark);
        const double dom = seen.value(u"dom"_s).toDouble();
        const double legible = seen.value(u"legible"_s).toDouble();
        if (!watching || written <= 0 || dom <= 0 || legible <= 0 || seen.value(u"mark"_s).toString() != mark) {
            // The page's document was replaced meanwhile, or the word never showed.
            ++missed;
            continue;
        }
        toDom.push_back(dom - written);
        toLegible.push_back(legible - written);
        if (qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE"))
            std::fprintf(
                stderr, "turn %d: DOM %.1f ms, legible %.1f ms after stdout\n", turn, dom - written, legible - written);
    }
    std::printf("measured dom_median_ms=%.1f dom_best_ms=%.1f dom_worst_ms=%.1f legible_median_ms=%.1f "
                "legible_best_ms=%.1f legible_worst_ms=%.1f measured_turns=%zu missed_turns=%d\n",
        median(toDom), toDom.empty() ? 0 : *std::ranges::min_element(toDom),
        toDom.empty() ? 0 : *std::ranges::max_element(toDom), median(toLegible),
        toLegible.empty() ? 0 : *std::ranges::min_element(toLegible),
        toLegible.empty() ? 0 : *std::ranges::max_element(toLegible), toDom.size(), missed);
    std::fflush(stdout);
    BackgroundJob::waitForAll();
    SerialFileWriter::flushAll();
    (*live)->endMock();
    std::_Exit(0);
}

QHash<QString, double> g_measured[2];

void firstWords(benchmark::State &state, bool reducedMotion)
{
    if (!AgentClis::executable(AgentCli::Claude))
        return state.SkipWithError("the pinned claude is not installed (scripts/install-agent-clis.sh)");
    QHash<QString, double> &kept = g_measured[reducedMotion ? 1 : 0];
    for (auto _ : state) {
        QTemporaryDir home;
        kept = StartupProcess::measure(reducedMotion ? reducedMotionArgument : revealArgument,
            StartupProcess::environmentFor(home.path(), home.filePath(u".claude"_s), home.filePath(u".codex"_s)));
        if (kept.isEmpty() || kept.value(u"measured_turns"_s) == 0)
            return state.SkipWithError("the measured process failed");
        state.SetIterationTime(kept.value(u"legible_median_ms"_s) / 1e3);
    }
    for (const char *name :
        { "dom_median_ms", "legible_median_ms", "legible_worst_ms", "measured_turns", "missed_turns" })
        state.counters[name] = kept.value(QString::fromLatin1(name));
}
BENCHMARK_CAPTURE(firstWords, reveal, false)
    ->Name("FirstWord/Reveal")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(firstWords, reduced_motion, true)
    ->Name("FirstWord/ReducedMotion")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void report()
{
    const QHash<QString, double> &reveal = g_measured[0];
    const QHash<QString, double> &reduced = g_measured[1];
    if (reveal.isEmpty() || reduced.isEmpty())
        return;
    std::printf("the answer's first word after the CLI wrote it, median (best-worst) of %.0f and %.0f turns:\n"
                "  in the page's DOM %.0f ms (%.0f-%.0f), beside %.0f ms under reduced motion\n"
                "  legible on screen %.0f ms (%.0f-%.0f; goal < 50), beside %.0f ms (%.0f-%.0f) under reduced motion\n",
        reveal.value(u"measured_turns"_s), reduced.value(u"measured_turns"_s), reveal.value(u"dom_median_ms"_s),
        reveal.value(u"dom_best_ms"_s), reveal.value(u"dom_worst_ms"_s), reduced.value(u"dom_median_ms"_s),
        reveal.value(u"legible_median_ms"_s), reveal.value(u"legible_best_ms"_s), reveal.value(u"legible_worst_ms"_s),
        reduced.value(u"legible_median_ms"_s), reduced.value(u"legible_best_ms"_s),
        reduced.value(u"legible_worst_ms"_s));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], revealArgument) == 0)
        return measureFirstWords(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], reducedMotionArgument) == 0)
        return measureFirstWords(argc, argv, true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
