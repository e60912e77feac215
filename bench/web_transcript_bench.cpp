// The transcript page of a long thread: building its document (the work off the GUI thread), the
// GUI thread's share of one streaming patch at two thread lengths (its CPU time: under Xvfb the GUI
// thread also waits for the render thread, which is not its work), and the memory of all the web
// engine's processes with the page open.

#include "bench_measure.h"
#include "transcript_fixture_thread.h"
#include "ui/webtranscript/streaming_patch.h"
#include "ui/webtranscript/transcript_document.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "ui/webtranscript/web_transcript_coordinator.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <ctime>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int longThread = 2000;

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool waitFor(const std::function<bool()> &done, int seconds = 60)
{
    for (int i = 0; i < seconds * 200 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        usleep(2000);
    }
    return done();
}

WebTranscriptContent content(int count)
{
    WebTranscriptContent made;
    made.conversationID = u"bench-%1"_s.arg(count);
    made.renderCacheIdentity = made.conversationID;
    made.messages = FixtureThread::messages(count);
    return made;
}

// A page of the thread in its view, loaded and ready.
struct OpenPage {
    explicit OpenPage(int count)
        : thread(content(count))
    {
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setInitialProperties({ { u"coordinator"_s, QVariant::fromValue(&coordinator) } });
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1000, 800);
        view.setSource(QUrl(u"qrc:/Corvane/Ui/WebTranscript/WebTranscriptView.qml"_s));
        view.show();
        coordinator.setContent(thread);
        coordinator.updateNow();
        ready = waitFor([&] { return coordinator.state().hasLoadedPage; });
    }

    WebTranscriptContent thread;
    WebTranscriptCoordinator coordinator;
    QQuickView view;
    bool ready = false;
};

void documentBuild(benchmark::State &state)
{
    TranscriptDocument::Input input;
    input.messages = FixtureThread::messages(int(state.range(0)));
    input.transcriptMaxWidth = 760;
    input.now = QDateTime::currentDateTimeUtc();
    qsizetype characters = 0;
    for (auto _ : state) {
        const TranscriptDocument::Built built = TranscriptDocument::build(input);
        characters = built.html.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["documentKB"] = double(characters) * 2 / 1024;
}

// The GUI thread's steps of one patch: the update (render key, decision, handing the row to a
// worker), the start the row shares with the last patch's row, and the script call into the page
// with what follows it. The row itself is built off the GUI thread.
void streamingPatchGuiThread(benchmark::State &state)
{
    OpenPage page(int(state.range(0)));
    if (!page.ready) {
        state.SkipWithError("the page did not load");
        return;
    }
    WebTranscriptContent growing = page.thread;
    const QString base = growing.messages.constLast().text;
    double totalCpu = 0;
    int patches = 0;
    QString last = StreamingPatch::rowHTML(growing.messages.constLast(), {});
    for (auto _ : state) {
        growing.messages.last().text = base + u" and more words"_s.repeated(patches + 1);
        const QString row = StreamingPatch::rowHTML(growing.messages.constLast(), {});
        const double before = threadCpuMilliseconds();
        page.coordinator.setContent(growing);
        page.coordinator.updateNow();
        const qsizetype kept = StreamingPatch::sharedStartLength(last, row);
        const QString script
            = StreamingPatch::changedEndScript(patches, kept, QStringView(row).sliced(kept), patches + 1);
        QMetaObject::invokeMethod(page.coordinator.webView(), "runJavaScript", Q_ARG(QString, script));
        const double spent = threadCpuMilliseconds() - before;
        state.SetIterationTime(spent / 1000);
        totalCpu += spent;
        ++patches;
        last = row;
        // The page applies it before the next one (not counted).
        state.PauseTiming();
        const int generation = page.coordinator.state().operationGeneration;
        waitFor([&] { return page.coordinator.state().operationGeneration == generation; }, 1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
    }
    state.counters["guiCpuMsPerPatch"] = totalCpu / std::max(patches, 1);
}

qint64 kilobytesOf(const QString &pid, QByteArrayView field)
{
    QFile file(u"/proc/"_s + pid + u"/smaps_rollup"_s);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// This process and every process below it (the engine's zygote, renderer and utility processes).
QStringList processTree()
{
    QStringList tree{ QString::number(getpid()) };
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(u"/proc/"_s + entry + u"/status"_s);
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            const qsizetype at = text.indexOf("\nPPid:");
            if (at >= 0 && text.mid(at + 6).trimmed().split('\n').value(0).trimmed() == tree[i].toLatin1())
                tree.append(entry);
        }
    }
    return tree;
}

void engineMemory(benchmark::State &state)
{
    for (auto _ : state) {
        OpenPage page(int(state.range(0)));
        if (!page.ready) {
            state.SkipWithError("the page did not load");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        const QStringList processes = processTree();
        qint64 pss = 0;
        qint64 rss = 0;
        for (const QString &pid : processes) {
            pss += kilobytesOf(pid, "Pss");
            rss += kilobytesOf(pid, "Rss");
        }
        state.counters["processes"] = double(processes.size());
        state.counters["pssMB"] = double(pss) / 1024;
        state.counters["rssMB"] = double(rss) / 1024;
    }
}

BENCHMARK(documentBuild)->Name("WebTranscript/DocumentBuild")->Arg(200)->Arg(longThread)->Unit(benchmark::kMillisecond);
BENCHMARK(streamingPatchGuiThread)
    ->Name("WebTranscript/StreamingPatchGuiThreadCpu")
    ->Arg(200)
    ->Arg(longThread)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(engineMemory)
    ->Name("WebTranscript/EngineMemoryWithPageOpen")
    ->Arg(longThread)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the tests run the engine: no GPU, software drawing, no sandbox as root; offscreen unless a
    // display is given.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
