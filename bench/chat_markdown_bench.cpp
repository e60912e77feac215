#include "bench_answers.h"
#include "markdown/chat_markdown_parser.h"
#include "markdown/chat_markdown_parser_cache.h"
#include "ui/richcontent/chat_markdown_text.h"
#include "ui/richcontent/rich_content_clock.h"
#include "virtual_clock.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One answer of about 200 KB: generated answers joined until the size is reached.
QString answerOf(qsizetype bytes)
{
    QString text;
    for (const QString &answer : BenchAnswers::answers(bytes)) {
        text += answer;
        if (text.size() >= bytes)
            break;
    }
    return text;
}

// The native parse of a 200 KB answer, without the cache: the blocks, the styled runs and the chips.
void parseAnswerCold(benchmark::State &state)
{
    const QString text = answerOf(200'000);
    for (auto _ : state) {
        ChatMarkdownDocument document = ChatMarkdownParser::parse(text);
        ChatMarkdownParser::markInlineCodeChips(document);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(parseAnswerCold)->Unit(benchmark::kMillisecond);

// The same answer through the cache once it holds it: a look-up of the text.
void parseAnswerCached(benchmark::State &state)
{
    const QString text = answerOf(200'000);
    ChatMarkdownParserCache::warmMarkdown(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatMarkdownParserCache::parseChatMarkdownCached(text));
}
BENCHMARK(parseAnswerCached)->Unit(benchmark::kMicrosecond);

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A streamed answer in the streaming view of a shown window: each commit adds a sentence (ending
// in ". ", so it shows at once) and the window draws a frame. Measured: the GUI thread's CPU time
// per commit (the scene graph renders on its own thread), once the text is `range(0)` bytes long.
void streamedCommit(benchmark::State &state)
{
    VirtualClock clock;
    RichContentClock::setForTesting(&clock);
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Corvane.Ui.RichContent
        StreamingChatMarkdownView { width: 760; isStreaming: true }
    )",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *view = qobject_cast<QQuickItem *>(object.get());
    if (!view) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    window.resize(800, 900);
    view->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("no display");
        return;
    }
    bool swapped = false;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; }, Qt::DirectConnection);
    const auto drawFrame = [&] {
        swapped = false;
        window.update();
        for (int i = 0; i < 2000 && !swapped; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };

    const QString answer = answerOf(state.range(0) + 50'000);
    QString text = answer.left(state.range(0));
    view->setProperty("markdown", text);
    drawFrame();
    const QString sentence = u"The parser keeps its state between tokens and each request returns. "_s;
    QList<double> samples;
    for (auto _ : state) {
        text += sentence;
        const double start = threadCpuMilliseconds();
        view->setProperty("markdown", text);
        drawFrame();
        const double spent = threadCpuMilliseconds() - start;
        samples.append(spent);
        state.SetIterationTime(spent / 1e3);
    }
    std::ranges::sort(samples);
    state.counters["median_gui_cpu_ms"] = samples.isEmpty() ? 0 : samples[samples.size() / 2];
    state.counters["p90_gui_cpu_ms"] = samples.isEmpty() ? 0 : samples[samples.size() * 9 / 10];
    if (auto *content = object->findChild<ChatMarkdownText *>())
        state.counters["full_writes"] = content->fullWrites();
    view->setParentItem(nullptr);
    RichContentClock::setForTesting(nullptr);
}
BENCHMARK(streamedCommit)->Arg(10'000)->Arg(200'000)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
