#include "bench_answers.h"
#include "markdown/chat_markdown_parser.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_html.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

qint64 utf8Bytes(const QStringList &texts)
{
    qint64 bytes = 0;
    for (const QString &text : texts)
        bytes += text.toUtf8().size();
    return bytes;
}

// Decimal megabytes per second of this thread's CPU time, per benchmark, for the closing line.
double g_convertRate = 0, g_escapeRate = 0, g_nativeRate = 0;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const QStringList &answerTexts()
{
    static const QStringList texts = BenchAnswers::answers(10'000'000);
    return texts;
}

// 10 MB of answers converted message by message on this thread; bytes are the answers' UTF-8 bytes.
void convertAnswers(benchmark::State &state)
{
    const QStringList &texts = answerTexts();
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(MarkdownHtml::markdownToHTML(text, true, u"/home/dev/project"_s));
    }
    g_convertRate = double(utf8Bytes(texts)) * double(state.iterations()) / 1e6 / (threadCpuSeconds() - cpuStart);
    state.SetBytesProcessed(state.iterations() * utf8Bytes(texts));
    state.counters["answers"] = static_cast<double>(texts.size());
}
BENCHMARK(convertAnswers)->Unit(benchmark::kMillisecond);

// The same answers parsed for the native views (blocks and styled runs, code chips marked), as a
// message there is parsed before it is drawn.
void parseAnswersForNativeViews(benchmark::State &state)
{
    const QStringList &texts = answerTexts();
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (const QString &text : texts) {
            ChatMarkdownDocument document = ChatMarkdownParser::parse(text);
            ChatMarkdownParser::markInlineCodeChips(document);
            benchmark::DoNotOptimize(document);
        }
    }
    g_nativeRate = double(utf8Bytes(texts)) * double(state.iterations()) / 1e6 / (threadCpuSeconds() - cpuStart);
    state.SetBytesProcessed(state.iterations() * utf8Bytes(texts));
}
BENCHMARK(parseAnswersForNativeViews)->Unit(benchmark::kMillisecond);

// The reference beside them: the same answers only escaped as HTML text, the least any conversion
// does with every character.
void escapeAnswers(benchmark::State &state)
{
    const QStringList &texts = answerTexts();
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(HtmlEscaping::escapeHTML(text));
    }
    g_escapeRate = double(utf8Bytes(texts)) * double(state.iterations()) / 1e6 / (threadCpuSeconds() - cpuStart);
    state.SetBytesProcessed(state.iterations() * utf8Bytes(texts));
}
BENCHMARK(escapeAnswers)->Unit(benchmark::kMillisecond);

// One paragraph of 1 MB of unbalanced marks: each one opens a construct that never closes.
void convertHostileParagraph(benchmark::State &state)
{
    static const QString units[] = { u"*_`[ a"_s, u"[a [b](c d "_s, u"![x](y \"z "_s, u"**a __b "_s };
    QString text;
    for (int u = 0; text.size() < (1 << 20); u = (u + 1) % 4)
        text += units[u];
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownHtml::markdownToHTML(text, true));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(convertHostileParagraph)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_convertRate > 0 && g_escapeRate > 0)
        std::printf("markdown to HTML %.1f MB/s of CPU time on one core (goal 50 MB/s) = %.2f x the escape-only pass "
                    "(%.0f MB/s)\n",
            g_convertRate, g_convertRate / g_escapeRate, g_escapeRate);
    if (g_nativeRate > 0 && g_escapeRate > 0)
        std::printf("markdown parsed for the native views %.1f MB/s of CPU time on one core (goal 50 MB/s) = %.2f x "
                    "the escape-only pass\n",
            g_nativeRate, g_nativeRate / g_escapeRate);
    return 0;
}
