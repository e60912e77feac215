// A 200 KB answer streaming into the transcript page, one patch every 25 ms as an agent's text
// arrives, in a real window, beside a fixed piece of the engine's work timed just before it: the
// page's worst frame (the longest gap between its animation frames) and the frames that missed a
// refresh, the GUI thread's worst stretch of work (the CPU time of one pass of its event loop; under
// Xvfb the GUI thread also waits for drawing, which is not its work), the engine's own work after
// each frame's callbacks, and where the page's time went, function by function; and, in runs of their
// own, how soon after a patch reaches the page the first word it brought is legible. Needs a display, as the
// window benchmarks do.

#include "page_legibility.h"
#include "ui/effects/render_capabilities.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "ui/webtranscript/web_transcript_coordinator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype answerBytes = 200 * 1024;
constexpr int patchIntervalMs = 25;

// With CORVANE_BENCH_TRACE=1 the probe says on stderr, for every page frame over 33 ms, what ran in
// it: the patches the page applied and the timed page functions (over 1 ms) that overlapped it, and
// the GUI thread's patches and event-loop passes (over 4 ms of wall time) beside it, at wall-clock
// times (milliseconds since the epoch) that a system-wide profile can be sliced by.
const bool g_tracing = qEnvironmentVariableIntValue("CORVANE_BENCH_TRACE") == 1;

double wallClockMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One stretch of the GUI thread's work: when it started (wall clock), how long it took and its CPU time.
struct GuiStretch {
    const char *kind;
    double start;
    double wallMs;
    double cpuMs;
};

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// An answer of the agents' shape: headings, paragraphs, lists, code and a table, repeated.
QString longAnswer()
{
    const QString section
        = u"## Step %1\n\nThe tokenizer reads **quotes** and `escapes`; a quoted part is one word, and a "
          "backslash escapes the next character. Paths from the file manager arrive quoted, so "
          "the parser keeps them whole.\n\n"
          "- the first case covers `\"My Documents/a b.txt\"`\n- the second covers `'x y' z`\n"
          "- the third covers an escaped space in `a\\ b`\n\n"
          "```cpp\nconst QStringList words = MessageText::splitShellWords(command);\n"
          "for (const QString &word : words)\n    qDebug() << word;\n```\n\n"
          "| case | before | after |\n|---|---|---|\n| `a b` | 2 | 1 |\n| `'x y' z` | 3 | 2 |\n\n"_s;
    QString answer;
    for (int step = 1; answer.size() < answerBytes; ++step)
        answer += section.arg(step);
    answer.truncate(answerBytes);
    return answer;
}

QVariant evaluate(QQuickItem *webView, const QString &script, bool &done)
{
    QQmlEngine *engine = qmlEngine(webView);
    QJSValue holder = engine->newObject();
    const QJSValue callback
        = engine
              ->evaluate(
                  u"(function (holder) { return function (result) { holder.done = true; holder.result = result; }; })"_s)
              .call({ holder });
    QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    for (int i = 0; i < 20000 && !holder.property(u"done"_s).toBool(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        usleep(1000);
    }
    done = holder.property(u"done"_s).toBool();
    return holder.property(u"result"_s).toVariant();
}

// A list of numbers the page kept, read as JSON.
QJsonArray numbers(QQuickItem *webView, const QString &name)
{
    bool done = false;
    const QString json = evaluate(webView, u"JSON.stringify(window.%1 || [])"_s.arg(name), done).toString();
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// The same, sorted.
std::vector<double> sortedNumbers(QQuickItem *webView, const QString &name)
{
    std::vector<double> sorted;
    for (const QJsonValue &number : numbers(webView, name))
        sorted.push_back(number.toDouble());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The page's functions whose time the probe keeps, each call timed on its own (a call made inside
// another call of the same function counts in the outer one): the phases of a patch, the scroll
// policy around it, and the frame callbacks and timers it schedules.
const QStringList timedPageFunctions = { u"cvCaptureStreamingPatchScrollState"_s, u"cvChangedPart"_s, u"cvParseRow"_s,
    u"cvNormalizeStreamingFragments"_s, u"cvMorphNode"_s, u"cvWrapEnteringAnswerElements"_s,
    u"cvActivateAssistantLineReveal"_s, u"cvBindImageClicks"_s, u"cvBindLongMessageCards"_s, u"cvBindVisualizations"_s,
    u"cvBindSubagentHover"_s, u"cvBindReasoningPopover"_s, u"cvBindChangesPopover"_s, u"cvBindThinkingOrbs"_s,
    u"cvUpdateWorkedTimers"_s, u"cvApplyStreamingPatchScrollPolicy"_s, u"cvNotifyScrollState"_s,
    u"cvUpdateSiriBackdrop"_s, u"cvHandleStreamingResize"_s };

// The page functions that start by reading the layout: with CORVANE_PROBE_LAYOUT=1 in the
// environment the probe forces the layout itself before each and keeps that time apart ("layout
// before" the function), so the engine's style and layout work shows apart from the scripts. (Off by
// default: under reduced motion the reveal reads no layout, and the forced one would add work.)
const QStringList layoutReadingPageFunctions = { u"cvWrapEnteringAnswerElements"_s, u"cvActivateAssistantLineReveal"_s,
    u"cvApplyStreamingPatchScrollPolicy"_s, u"cvUpdateSiriBackdrop"_s };

QString jsonList(const QStringList &names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QString phaseTimers()
{
    return u"window.cvProbePhases = {};"
           "window.cvProbePhaseLog = [];"
           "window.cvProbeKeep = function (name, t) { var ms = performance.now() - t;"
           "  (cvProbePhases[name] = cvProbePhases[name] || []).push(ms);"
           "  if (window.cvProbeTracing) cvProbePhaseLog.push([name, performance.timeOrigin + t, ms]); };"
           "JSON.parse('%1').forEach(function (name) {"
           "  var inner = window[name]; if (typeof inner !== 'function') return; var depth = 0;"
           "  var layoutFirst = JSON.parse('%2').indexOf(name) >= 0;"
           "  window[name] = function () {"
           "    if (depth++) { try { return inner.apply(this, arguments); } finally { depth--; } }"
           "    var t = performance.now();"
           "    if (layoutFirst) { void document.documentElement.offsetHeight; cvProbeKeep('layout before ' + name, t);"
           "      t = performance.now(); }"
           "    try { return inner.apply(this, arguments); } finally { depth--; cvProbeKeep(name, t); } };"
           "});"_s.arg(jsonList(timedPageFunctions),
               jsonList(qEnvironmentVariableIntValue("CORVANE_PROBE_LAYOUT") == 1 ? layoutReadingPageFunctions
                                                                                  : QStringList()));
}

// With the readable probe on, the page watches the first new word each patch brought (one at a time:
// a patch that lands while a word is watched brings none) and keeps how long after the patch reached
// the page the word first drew legibly: at least 60% opaque and colour, blurred by at most a pixel,
// itself and every element it is in. Read in each frame, so the frame figures of such a run are not
// the page's own.
const QString readableProbe = uR"(
window.cvProbeReadable = []; window.cvProbeFirstReadable = 0;
let cvProbeWatched = null, cvProbeWatchedSince = 0;
const cvProbeUnits = '#cv-streaming-msg .cv-assistant-reveal-word, #cv-streaming-msg .cv-assistant-reveal-run, ' +
  '#cv-streaming-msg .cv-assistant-reveal-block';
let cvProbeUnitsBefore = new Set();
window.cvProbeNoteUnits = function () { cvProbeUnitsBefore = new Set(document.querySelectorAll(cvProbeUnits)); };
window.cvProbeWatchFirstNewWord = function (since) {
  if (cvProbeWatched) return;
  queueMicrotask(function () {
    const first = Array.from(document.querySelectorAll(cvProbeUnits)).find((unit) => !cvProbeUnitsBefore.has(unit));
    if (!first) return;
    cvProbeWatched = first;
    cvProbeWatchedSince = since;
  });
};
(function watch() {
  if (cvProbeWatched && (!cvProbeWatched.isConnected || cvLegible(cvProbeWatched))) {
    if (cvProbeWatched.isConnected) {
      const ms = performance.now() - cvProbeWatchedSince;
      cvProbeReadable.push(ms);
      if (!cvProbeFirstReadable) cvProbeFirstReadable = ms;
    }
    cvProbeWatched = null;
  }
  requestAnimationFrame(watch);
})();
)"_s + pageLegibilityFunction();

// A script the page runs before the answer streams, from the file CORVANE_PROBE_TRIAL_SCRIPT names
// (none by default): a way to try a change to the page's scripts or styles against the same build.
QString trialScript()
{
    QFile file(qEnvironmentVariable("CORVANE_PROBE_TRIAL_SCRIPT"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return u";"_s + QString::fromUtf8(file.readAll()) + u";"_s;
}

void traceLongFrames(QQuickItem *webView, const std::vector<GuiStretch> &stretches, double streamStart)
{
    const QJsonArray patchLog = numbers(webView, u"cvProbePatchLog"_s);
    const QJsonArray phaseLog = numbers(webView, u"cvProbePhaseLog"_s);
    const auto overlaps
        = [](double start, double ms, double from, double to) { return start < to && start + ms > from; };
    for (const QJsonValue &frame : numbers(webView, u"cvProbeFrameLog"_s)) {
        const double end = frame[0].toDouble();
        const double delta = frame[1].toDouble();
        if (delta <= 34.0)
            continue;
        const double from = end - delta;
        std::fprintf(
            stderr, "long frame %.1f ms: wall %.1f to %.1f (stream +%.0f ms)\n", delta, from, end, from - streamStart);
        std::fprintf(stderr, "  page frame's own rendering from +0  %6.1f ms\n", frame[2].toDouble());
        for (const QJsonValue &patch : patchLog) {
            if (overlaps(patch[0].toDouble(), patch[1].toDouble(), from, end))
                std::fprintf(
                    stderr, "  page patch     at +%6.1f  %6.1f ms\n", patch[0].toDouble() - from, patch[1].toDouble());
        }
        for (const QJsonValue &phase : phaseLog) {
            if (phase[2].toDouble() > 1 && overlaps(phase[1].toDouble(), phase[2].toDouble(), from, end))
                std::fprintf(stderr, "  page %-36s at +%6.1f  %6.1f ms\n", qPrintable(phase[0].toString()),
                    phase[1].toDouble() - from, phase[2].toDouble());
        }
        for (const GuiStretch &stretch : stretches) {
            if (overlaps(stretch.start, stretch.wallMs, from, end))
                std::fprintf(stderr, "  gui  %-6s at +%6.1f  %6.1f ms wall  %6.1f ms cpu\n", stretch.kind,
                    stretch.start - from, stretch.wallMs, stretch.cpuMs);
        }
    }
}

double quantile(const std::vector<double> &sorted, int percent)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * size_t(percent) / 100)];
}

void streamingFrameProbe(benchmark::State &state)
{
    for (auto _ : state) {
        RenderCapabilities::instance().setUsesPlainEffects(state.range(1) != 0);
        WebTranscriptCoordinator coordinator;
        QQuickView view;
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setInitialProperties({ { u"coordinator"_s, QVariant::fromValue(&coordinator) } });
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(QColor(0x1C, 0x1C, 0x1E));
        // CORVANE_PROBE_SIZE=<width>x<height> sizes the window (the application's window opens at
        // up to 1440x900); 1000x800 by default.
        const QStringList size = qEnvironmentVariable("CORVANE_PROBE_SIZE").split(u'x');
        view.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1000, 800));
        view.setSource(QUrl(u"qrc:/Corvane/Ui/WebTranscript/WebTranscriptView.qml"_s));
        view.show();

        WebTranscriptContent content;
        content.conversationID = u"probe"_s;
        content.renderCacheIdentity = u"probe"_s;
        ChatMessage ask;
        ask.id = u"U"_s;
        ask.role = ChatMessage::Role::User;
        ask.text = u"Explain the tokenizer step by step."_s;
        ChatMessage answer;
        answer.id = u"A"_s;
        answer.role = ChatMessage::Role::Assistant;
        answer.text = u"Here is how it works."_s;
        content.messages = { ask, answer };
        coordinator.setContent(content);
        coordinator.updateNow();
        for (int i = 0; i < 30000 && !coordinator.state().hasLoadedPage; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            usleep(1000);
        }
        bool done = false;
        // The machine's speed just before the stream, as the page's engine sees it: a fixed piece of
        // work (a paragraph parsed, styled and laid out 100 times off screen; the best of three
        // rounds), done before the frames are timed. A shared machine's speed wanders by half or more from one minute
        // to the next, and the frames with it.
        state.counters["referenceWorkMs"] = evaluate(coordinator.webView(),
            u"(function () { var box = document.createElement('div');"
            "  box.style.cssText = 'position:absolute;left:-99999px;top:0;width:800px';"
            "  document.body.appendChild(box); var html = '<p>' + 'a tokenizer reads words, '.repeat(120);"
            "  var best = Infinity;"
            "  for (var round = 0; round < 3; round++) { var t = performance.now();"
            "    for (var i = 0; i < 100; i++) { box.innerHTML = html + i + '</p>'; void box.offsetHeight; }"
            "    best = Math.min(best, performance.now() - t); }"
            "  box.remove(); return best; })()"_s,
            done)
                                                .toDouble();

        evaluate(coordinator.webView(),
            u"window.cvProbeFrames = []; window.cvProbeRender = []; window.cvProbePatches = [];"
            "const after = new MessageChannel(); let frameEnd = 0, patchesAtFrame = 0;"
            "let lastRender = 0;"
            "after.port1.onmessage = function () { lastRender = performance.now() - frameEnd;"
            " if (cvProbePatches.length === patchesAtFrame) cvProbeRender.push(lastRender); };"
            "window.cvProbeFrameLog = []; window.cvProbePatchLog = [];"
            "(function frame(at) { if (window.cvProbeLast) { cvProbeFrames.push(at - cvProbeLast);"
            " if (window.cvProbeTracing) cvProbeFrameLog.push([performance.timeOrigin + at, at - cvProbeLast, "
            "lastRender]); }"
            " window.cvProbeLast = at; requestAnimationFrame(frame);"
            " frameEnd = performance.now(); patchesAtFrame = cvProbePatches.length; after.port2.postMessage(0); })"
            "(performance.now());"
            "const patch = window.cvPatchStreamingMessage;"
            "window.cvPatchStreamingMessage = function (html) { if (%2) cvProbeNoteUnits();"
            " const t = performance.now(); patch(html);"
            " cvProbePatches.push(performance.now() - t);"
            " if (window.cvProbeTracing) cvProbePatchLog.push([performance.timeOrigin + t, performance.now() - t]);"
            " if (%2) cvProbeWatchFirstNewWord(t); };"
            "if (%1) document.documentElement.classList.add('cv-reduce-motion');"
            "window.cvProbeTracing = %3;"_s.arg(state.range(0) ? u"true"_s : u"false"_s,
                state.range(2) ? u"true"_s : u"false"_s, g_tracing ? u"true"_s : u"false"_s)
                + readableProbe + trialScript() + phaseTimers() + u"true"_s,
            done);
        if (!coordinator.state().hasLoadedPage || !done) {
            state.SkipWithError("the page did not load");
            return;
        }

        const QString full = longAnswer();
        const qsizetype step = full.size() / (answerBytes / 512);
        double worstStretch = 0;
        std::vector<GuiStretch> stretches;
        const auto keepStretch = [&](const char *kind, double wallBefore, double cpuBefore) {
            const double wallMs = wallClockMilliseconds() - wallBefore;
            if (g_tracing && wallMs > 4)
                stretches.push_back({ kind, wallBefore, wallMs, threadCpuMilliseconds() - cpuBefore });
        };
        const double streamStart = wallClockMilliseconds();
        int patches = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 nextPatch = 0;
        for (qsizetype length = step; length <= full.size();) {
            if (clock.elapsed() >= nextPatch) {
                content.messages.last().text = full.left(length);
                const double before = threadCpuMilliseconds();
                const double wallBefore = wallClockMilliseconds();
                coordinator.setContent(content);
                coordinator.updateNow();
                worstStretch = std::max(worstStretch, threadCpuMilliseconds() - before);
                keepStretch("patch", wallBefore, before);
                ++patches;
                // CORVANE_PROBE_GRAB=<file.png>: a picture of the window after the patch numbered
                // CORVANE_PROBE_GRAB_AT (one at the answer's end in <file>-end.png).
                if (patches == qEnvironmentVariableIntValue("CORVANE_PROBE_GRAB_AT")
                    && !qEnvironmentVariableIsEmpty("CORVANE_PROBE_GRAB"))
                    view.grabWindow().save(qEnvironmentVariable("CORVANE_PROBE_GRAB"));
                length += step;
                nextPatch += patchIntervalMs;
            }
            const double before = threadCpuMilliseconds();
            const double wallBefore = wallClockMilliseconds();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worstStretch = std::max(worstStretch, threadCpuMilliseconds() - before);
            keepStretch("events", wallBefore, before);
            usleep(500);
        }
        // The last patches land.
        for (int i = 0; i < 400; ++i) {
            const double before = threadCpuMilliseconds();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worstStretch = std::max(worstStretch, threadCpuMilliseconds() - before);
            usleep(1000);
        }
        if (!qEnvironmentVariableIsEmpty("CORVANE_PROBE_GRAB")) {
            // Once the page has drawn the last patch and its reveal has run.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            view.grabWindow().save(qEnvironmentVariable("CORVANE_PROBE_GRAB").replace(u".png"_s, u"-end.png"_s));
        }
        const QJsonArray frames = numbers(coordinator.webView(), u"cvProbeFrames"_s);
        // The engine's own work after each frame's callbacks (style, layout, paint), in frames no
        // patch ran beside.
        const std::vector<double> render = sortedNumbers(coordinator.webView(), u"cvProbeRender"_s);
        state.counters["frameRenderMedianMs"] = quantile(render, 50);
        state.counters["frameRenderWorstMs"] = render.empty() ? 0 : render.back();
        const QString shown = evaluate(
            coordinator.webView(), u"String(document.getElementById('cv-streaming-msg').textContent.length)"_s, done)
                                  .toString();
        // The page's own time for each patch it applied (the application drops a patch that a newer
        // one overtook before it reached the page).
        const std::vector<double> patchTimes = sortedNumbers(coordinator.webView(), u"cvProbePatches"_s);
        state.counters["patchesApplied"] = double(patchTimes.size());
        state.counters["patchScriptMedianMs"] = quantile(patchTimes, 50);
        state.counters["patchScriptWorstMs"] = patchTimes.empty() ? 0 : patchTimes.back();
        std::vector<double> deltas;
        for (const QJsonValue &frame : frames)
            deltas.push_back(frame.toDouble());
        std::sort(deltas.begin(), deltas.end());
        state.counters["patches"] = patches;
        state.counters["pageFrames"] = double(deltas.size());
        state.counters["worstPageFrameMs"] = deltas.empty() ? 0 : deltas.back();
        state.counters["p99PageFrameMs"] = quantile(deltas, 99);
        state.counters["p95PageFrameMs"] = quantile(deltas, 95);
        state.counters["medianPageFrameMs"] = quantile(deltas, 50);
        // Frames counted by the refreshes they took at 60 Hz (the deltas come in steps of 16.7 ms):
        // those that missed one refresh, and those that took longer than 33 ms (missed two or more).
        state.counters["framesOver17Ms"] = double(std::ranges::count_if(deltas, [](double ms) { return ms > 17.5; }));
        state.counters["framesOver33Ms"] = double(std::ranges::count_if(deltas, [](double ms) { return ms > 34.0; }));
        state.counters["worstGuiStretchMs"] = worstStretch;
        // Where the page's time went: each timed function's calls, median, 95th percentile and worst.
        const QJsonObject phases = QJsonDocument::fromJson(
            evaluate(coordinator.webView(), u"JSON.stringify(window.cvProbePhases || {})"_s, done).toString().toUtf8())
                                       .object();
        for (auto it = phases.begin(); it != phases.end(); ++it) {
            std::vector<double> times;
            for (const QJsonValue &time : it.value().toArray())
                times.push_back(time.toDouble());
            std::sort(times.begin(), times.end());
            std::printf("  %-36s calls %5zu  median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  total %8.1f ms\n",
                qPrintable(it.key()), times.size(), quantile(times, 50), quantile(times, 95), times.back(),
                std::accumulate(times.begin(), times.end(), 0.0));
        }
        if (g_tracing)
            traceLongFrames(coordinator.webView(), stretches, streamStart);
        state.counters["answerCharsShown"] = shown.toDouble();
        if (state.range(2)) {
            const std::vector<double> readable = sortedNumbers(coordinator.webView(), u"cvProbeReadable"_s);
            state.counters["wordsWatched"] = double(readable.size());
            state.counters["wordReadableMedianMs"] = quantile(readable, 50);
            state.counters["wordReadableP95Ms"] = quantile(readable, 95);
            state.counters["firstWordReadableMs"]
                = evaluate(coordinator.webView(), u"window.cvProbeFirstReadable || 0"_s, done).toDouble();
        }
    }
}

// reducedMotion 1: the page under reduced motion, every reveal shown at once (no per-word filters to
// draw). plainEffects 1: the page as a window drawing without a GPU shows it, the reveal a plain fade
// (0: with its filters and tilt, as a GPU would draw it, here drawn on the CPU).
// readable 1: how soon each patch's first new word is legible (under reduced motion, the reference: the
// word shows in the first frame that draws it).
BENCHMARK(streamingFrameProbe)
    ->Name("WebTranscript/StreamingFrameProbe")
    ->ArgNames({ "reducedMotion", "plainEffects", "readable" })
    ->Args({ 0, 1, 0 })
    ->Args({ 0, 0, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 0, 1, 1 })
    ->Args({ 0, 0, 1 })
    ->Args({ 1, 1, 1 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the tests run the engine: no GPU, software drawing, no sandbox as root.
    qputenv("QT_QUICK_BACKEND", "software");
    // CORVANE_PROBE_CHROMIUM_FLAGS adds engine switches for a trial (none by default).
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server " + qgetenv("CORVANE_PROBE_CHROMIUM_FLAGS"));
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
