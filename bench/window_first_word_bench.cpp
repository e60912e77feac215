// The first word of an answer, from Enter and from the CLI's stdout to the window's screen: the
// app's window takes a run of turns, each a message that the real, pinned `claude` answers from the
// loopback mock after a pause, with the transcript page on. The first turn is the first send of a new
// chat after the window opened, the next ones continue the thread it became, the last ones are new
// chats. For each turn: when the message was sent (the composer's send, as Enter makes it), when the
// CLI started (noted by a pass-through in front of the CLI), when it wrote the answer's first word
// on its stdout (the pass-through notes the time of the first piece that holds it and hands every
// byte on unchanged), when the word reached the page's DOM, and when it first drew legibly (at least
// 60% opaque and coloured, blurred by at most a pixel, itself and every element it is in). All are
// the system's wall clock, in milliseconds. The reference: after the turns, the bare CLI is run again
// with each measured turn's own arguments, environment, folder and input (its MCP configuration
// kept, the same mock and pause), from its start to the first text delta on its stdout. With the
// answer's reveal as the page runs it, beside the same turns under reduced motion (the page shows
// each word at once), each a process of its own. Needs a display.

#include "agent_clis.h"
#include "live_app_window.h"
#include "page_legibility.h"
#include "page_window_probe.h"
#include "platform/serial_file_writer.h"
#include "startup_process.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr const char *revealArgument = "--measure-first-word";
constexpr const char *reducedMotionArgument = "--measure-first-word-reduced-motion";
// The first turn is the window's first send; resumed turns follow, then new chats.
constexpr int resumedTurns = 8;
constexpr int newChatTurns = 4;
constexpr int turns = 1 + resumedTurns + newChatTurns;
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
// time of the first piece that holds a turn's mark appended to the log ("<mark> <ms>"). A streamed
// run's start, arguments, folder, environment and input go to the invocation log, one JSON object a
// line, with its MCP configuration copied beside it (the run removes its own when it ends).
bool writePassThrough(const QString &folder, const QString &realClaude, const QString &log, const QString &invocations)
{
    QDir().mkpath(folder + u"/node_modules/.bin"_s);
    // The start is noted by a shell, whose own start costs next to nothing, before the relay's.
    QFile starter(folder + u"/node_modules/.bin/claude"_s);
    QFile script(folder + u"/relay.py"_s);
    if (!starter.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    starter.write(uR"(#!/bin/sh
CORVANE_RELAY_STARTED=$(date +%s%N) exec /usr/bin/python3 %1 "$@"
)"_s.arg(PageWindowProbe::scriptString(script.fileName()))
                      .toUtf8());
    starter.close();
    script.write(uR"(import os, time
started = int(os.environ.pop("CORVANE_RELAY_STARTED", "0")) / 1e6 or time.time() * 1000
import json, re, shutil, subprocess, sys, threading
args = sys.argv[1:]
streamed = "stream-json" in args and "-p" in args
child = subprocess.Popen([%1] + args, stdout=subprocess.PIPE, stdin=subprocess.PIPE if streamed else None)
def feed():
    data = sys.stdin.buffer.read()
    child.stdin.write(data)
    child.stdin.close()
    kept = list(args)
    if "--mcp-config" in kept:
        at = kept.index("--mcp-config") + 1
        copy = "%s.mcp-%d.json" % (%3, int(started * 1000))
        shutil.copyfile(kept[at], copy)
        kept[at] = copy
    with open(%3, "a") as log:
        log.write(json.dumps({"started": started, "args": kept, "cwd": os.getcwd(),
                              "input": data.decode(), "env": dict(os.environ)}) + "\n")
feeder = threading.Thread(target=feed) if streamed else None
if feeder:
    feeder.start()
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
if feeder:
    feeder.join()
sys.exit(child.wait())
)"_s.arg(PageWindowProbe::scriptString(realClaude), PageWindowProbe::scriptString(log),
        PageWindowProbe::scriptString(invocations))
                     .toUtf8());
    script.close();
    return starter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A streamed run of the CLI as the pass-through saw it.
struct Invocation {
    double started = 0;
    QStringList arguments;
    QString folder;
    QByteArray input;
    QProcessEnvironment environment;
};

// The invocations whose input holds a prompt, by the prompt's turn mark.
QHash<QString, Invocation> invocationsByMark(const QString &log)
{
    QHash<QString, Invocation> invocations;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return invocations;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString input = object.value(u"input"_s).toString();
        const qsizetype at = input.indexOf(u"FIRSTWORD-"_s);
        if (at < 0)
            continue;
        Invocation invocation;
        invocation.started = object.value(u"started"_s).toDouble();
        for (const QJsonValue &argument : object.value(u"args"_s).toArray())
            invocation.arguments.append(argument.toString());
        invocation.folder = object.value(u"cwd"_s).toString();
        invocation.input = input.toUtf8();
        const QJsonObject environment = object.value(u"env"_s).toObject();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            invocation.environment.insert(it.key(), it.value().toString());
        invocations.insert(markOf(input.mid(at + 10, 2).toInt()), invocation);
    }
    return invocations;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The bare CLI with a run's own arguments, through the same pass-through as the window's (so both
// pay its relay): the milliseconds from its start to the first piece of its stdout that holds the
// mark; negative when it never wrote it.
double bareFirstWordMs(const QString &claude, const Invocation &invocation, const QString &mark)
{
    QProcess process;
    process.setProcessEnvironment(invocation.environment);
    process.setWorkingDirectory(invocation.folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const double started = wallMs();
    process.start(claude, invocation.arguments);
    if (!process.waitForStarted(10000))
        return -1;
    process.write(invocation.input);
    process.closeWriteChannel();
    QByteArray output;
    double seen = -1;
    while (seen < 0 && process.waitForReadyRead(30000)) {
        output += process.readAllStandardOutput();
        if (output.contains(mark.toUtf8()))
            seen = wallMs() - started;
    }
    process.waitForFinished(30000);
    return seen;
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
  // What animates the word or an element it is in (for the trace).
  window.cvFirstWordHeldBy = (element) => document.getAnimations().filter((a) => a.effect && a.effect.target &&
      a.effect.target.contains(element)).map((a) => (a.animationName || 'script') + ' on ' +
      a.effect.target.tagName + '.' + String(a.effect.target.className).replace(/ +/g, '.') + ' at ' +
      Math.round(a.currentTime) + ' ms').join('; ');
  const observer = new MutationObserver(() => {
    const element = cvFirstWord.dom ? null : find();
    if (!element) return;
    cvFirstWord.dom = now();
    observer.disconnect();
    cvFirstWord.held = cvFirstWordHeldBy(element);
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  (function frame() {
    if (cvFirstWord.mark !== mark) return;
    const element = find();
    if (element && cvLegible(element)) { cvFirstWord.legible = now(); return; }
    if (element && !cvFirstWord.heldInFrame) {
      const dim = [];
      for (let node = element; node && node.nodeType === 1; node = node.parentElement) {
        const style = getComputedStyle(node);
        if (Number(style.opacity) < 1 || style.visibility !== 'visible' || style.filter !== 'none' ||
            style.color.indexOf('rgba') === 0)
          dim.push(node.tagName + '.' + String(node.className).replace(/ +/g, '.') + ' opacity ' + style.opacity +
            ' ' + style.visibility + ' ' + style.filter + ' ' + style.color);
      }
      cvFirstWord.heldInFrame = (cvFirstWordHeldBy(element) || 'no animation') + ' | ' + dim.join(' < ') +
        ' | at ' + Math.round(now() - cvFirstWord.dom) + ' ms after the DOM';
    }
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

// A set of turns' figures, in milliseconds.
struct Figures {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double best() const { return values.empty() ? 0 : *std::ranges::min_element(values); }
    double worst() const { return values.empty() ? 0 : *std::ranges::max_element(values); }
    void print(const char *name) const
    {
        std::printf(
            " %s_median_ms=%.1f %s_best_ms=%.1f %s_worst_ms=%.1f", name, median(values), name, best(), name, worst());
    }
};

// One kind of turn: from the CLI's stdout to the page, and from Enter, beside the bare CLI's own
// start to its first text delta.
struct TurnFigures {
    Figures toDom;
    Figures toLegible;
    Figures enterToStart; // Enter to the CLI's start (the pass-through's shell)
    Figures startToStdout; // the CLI's start to the first word on its stdout
    Figures enterToLegible;
    Figures bare;
    Figures overBare; // Enter to legible, less the bare CLI's start to its first text delta
    int missed = 0;
    void print(const char *prefix) const
    {
        const auto name = [prefix](const char *figure) { return std::string(prefix) + figure; };
        toDom.print(name("dom").c_str());
        toLegible.print(name("legible").c_str());
        enterToStart.print(name("enter_to_start").c_str());
        startToStdout.print(name("start_to_stdout").c_str());
        enterToLegible.print(name("enter").c_str());
        bare.print(name("bare").c_str());
        overBare.print(name("over_bare").c_str());
        std::printf(" %smeasured_turns=%zu %smissed_turns=%d", prefix, toDom.values.size(), prefix, missed);
    }
};

int measureFirstWords(int argc, char **argv, bool reducedMotion)
{
    LiveAppWindow::prepareBeforeApplication(reducedMotion ? "--force-prefers-reduced-motion" : "");
    QGuiApplication app(argc, argv);
    LiveAppWindow::prepareApplication(true);
    const auto realClaude = AgentClis::executable(AgentCli::Claude);
    const QString folder = QDir::homePath() + u"/clis"_s;
    const QString log = QDir::homePath() + u"/first-words.log"_s;
    const QString invocationLog = QDir::homePath() + u"/invocations.log"_s;
    if (!realClaude || !writePassThrough(folder, *realClaude, log, invocationLog)) {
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
    const QString project = (*live)->projectFolder(u"app"_s);
    window.threadsFeature().startNewThread(project);
    QCoreApplication::processEvents();
    QObject::connect(&window.sendController(), &SendController::refused, &app,
        [](const QString &reason) { std::fprintf(stderr, "the send was refused: %s\n", qPrintable(reason)); });

    TurnFigures first;
    TurnFigures resumed;
    TurnFigures newChats;
    QHash<QString, double> sentAt;
    QHash<QString, TurnFigures *> figuresOf;
    QHash<QString, double> enterToLegibleOf;
    for (int turn = 1; turn <= turns; ++turn) {
        const QString mark = markOf(turn);
        TurnFigures &figures = turn == 1 ? first : turn <= 1 + resumedTurns ? resumed : newChats;
        figuresOf.insert(mark, &figures);
        if (turn > 1 + resumedTurns) {
            window.threadsFeature().startNewThread(project);
            StartupProcess::runEventsUntil([] { return false; }, 1500);
        }
        // The watch is set again whenever the page's document was replaced (a new chat's stage gives
        // way to its transcript).
        QVariantMap seen;
        const auto watch = [&] {
            // Every transcript page of the window: a new chat may show its own beside the thread's.
            for (QObject *view : quickWindow.findChildren<QObject *>(u"webTranscriptView"_s)) {
                auto *page = qvariant_cast<QQuickItem *>(view->property("webView"));
                if (!page)
                    continue;
                const QVariantMap found = PageWindowProbe::evaluate(page, u"window.cvFirstWord || null"_s).toMap();
                if (found.value(u"mark"_s).toString() != mark)
                    PageWindowProbe::evaluate(page, watchScript(mark));
                else if (found.value(u"legible"_s).toDouble() > 0)
                    seen = found;
            }
            return !seen.isEmpty();
        };
        watch();
        // A send that started no run (the window turned it down) is sent again, up to five times.
        for (int attempt = 0; attempt < 5; ++attempt) {
            sentAt.insert(mark, wallMs());
            (*live)->sendMessage(promptOf(turn));
            if (!window.runsFeature().state().runs.isEmpty())
                break;
            std::fprintf(stderr, "turn %d: the send started no run (signed in: %d)\n", turn,
                int(window.sessionFeature().isSignedIn()));
            StartupProcess::runEventsUntil([] { return false; }, 1000);
        }
        StartupProcess::runEventsUntil(watch, 20000);
        const std::expected<QString, QString> ran = (*live)->finishRun(true);
        if (!ran) {
            std::fprintf(stderr, "turn %d: %s\n", turn, qPrintable(ran.error()));
            return 1;
        }
        if (turn == 1) {
            // The thread the new chat became is shown from now on, as a thread the user continues.
            if (!ran->isEmpty())
                window.sidebar()->selectThread(*ran);
            StartupProcess::runEventsUntil([] { return false; }, 1500);
        }
        if (qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE") && !seen.value(u"held"_s).toString().isEmpty())
            std::fprintf(
                stderr, "turn %d: the word arrived under %s\n", turn, qPrintable(seen.value(u"held"_s).toString()));
        const double written = stdoutTimes(log).value(mark);
        const double dom = seen.value(u"dom"_s).toDouble();
        const double legible = seen.value(u"legible"_s).toDouble();
        const Invocation invocation = invocationsByMark(invocationLog).value(mark);
        if (written <= 0 || dom <= 0 || legible <= 0 || invocation.started <= 0) {
            // The word never showed.
            ++figures.missed;
            continue;
        }
        figures.toDom.add(dom - written);
        figures.toLegible.add(legible - written);
        figures.enterToStart.add(invocation.started - sentAt.value(mark));
        figures.startToStdout.add(written - invocation.started);
        figures.enterToLegible.add(legible - sentAt.value(mark));
        enterToLegibleOf.insert(mark, legible - sentAt.value(mark));
        if (qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE"))
            std::fprintf(stderr,
                "turn %d: CLI started %.1f ms after Enter, its first word %.1f ms after its start; DOM %.1f ms, "
                "legible %.1f ms after stdout; legible %.1f ms after Enter\n",
                turn, invocation.started - sentAt.value(mark), written - invocation.started, dom - written,
                legible - written, legible - sentAt.value(mark));
    }

    // The reference: each measured turn's run again, as the bare CLI.
    const QHash<QString, Invocation> invocations = invocationsByMark(invocationLog);
    for (int turn = 1; turn <= turns; ++turn) {
        const QString mark = markOf(turn);
        TurnFigures &figures = *figuresOf.value(mark);
        if (!invocations.contains(mark))
            continue;
        const double bare = bareFirstWordMs(folder + u"/node_modules/.bin/claude"_s, invocations.value(mark), mark);
        if (bare < 0) {
            std::fprintf(stderr, "turn %d: the bare CLI wrote no first word\n", turn);
            continue;
        }
        figures.bare.add(bare);
        if (enterToLegibleOf.contains(mark))
            figures.overBare.add(enterToLegibleOf.value(mark) - bare);
        if (qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE"))
            std::fprintf(stderr, "turn %d: the bare CLI's first word %.1f ms after its start\n", turn, bare);
    }

    std::printf("measured");
    resumed.print("");
    newChats.print("new_");
    first.print("first_");
    std::printf("\n");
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
    for (const char *name : { "dom_median_ms", "legible_median_ms", "legible_worst_ms", "enter_median_ms",
             "bare_median_ms", "over_bare_median_ms", "new_enter_median_ms", "new_bare_median_ms",
             "new_over_bare_median_ms", "first_over_bare_median_ms", "measured_turns", "missed_turns" })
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

// One kind of turn's Enter figures, beside the bare CLI's of the same run.
void reportEnter(const QHash<QString, double> &measured, const QString &prefix, const char *what)
{
    const auto value = [&](const char *name) { return measured.value(prefix + QString::fromLatin1(name)); };
    std::printf("  %s (%.0f turns): legible %.0f ms after Enter (%.0f-%.0f), the bare CLI's first text delta %.0f ms "
                "after its start (%.0f-%.0f): %.0f ms over it (%.0f-%.0f; goal < 100); the CLI started %.0f ms "
                "after Enter, wrote the word %.0f ms after its start, the page drew it %.0f ms later\n",
        what, value("measured_turns"), value("enter_median_ms"), value("enter_best_ms"), value("enter_worst_ms"),
        value("bare_median_ms"), value("bare_best_ms"), value("bare_worst_ms"), value("over_bare_median_ms"),
        value("over_bare_best_ms"), value("over_bare_worst_ms"), value("enter_to_start_median_ms"),
        value("start_to_stdout_median_ms"), value("legible_median_ms"));
}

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
    std::printf("the answer's first word after Enter, with the reveal, median (best-worst):\n");
    reportEnter(reveal, QString(), "in a resumed thread");
    reportEnter(reveal, u"new_"_s, "in a new chat");
    reportEnter(reveal, u"first_"_s, "the window's first send");
    std::printf("the same under reduced motion:\n");
    reportEnter(reduced, QString(), "in a resumed thread");
    reportEnter(reduced, u"new_"_s, "in a new chat");
    reportEnter(reduced, u"first_"_s, "the window's first send");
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
