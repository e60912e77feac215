#include "bench_answers.h"
#include "ui/webtranscript/html/markdown_html.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

qint64 utf8Bytes(const QStringList &texts)
{
    qint64 bytes = 0;
    for (const QString &text : texts)
        bytes += text.toUtf8().size();
    return bytes;
}

// 10 MB of answers converted message by message on this thread; bytes are the answers' UTF-8 bytes.
void convertAnswers(benchmark::State &state)
{
    const QStringList texts = BenchAnswers::answers(10'000'000);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(MarkdownHtml::markdownToHTML(text, true, u"/home/dev/project"_s));
    }
    state.SetBytesProcessed(state.iterations() * utf8Bytes(texts));
    state.counters["answers"] = static_cast<double>(texts.size());
}
BENCHMARK(convertAnswers)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
