#include "model/message_text.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A streamed answer of `paragraphs` distinct paragraphs of about 420 characters, ASCII or with some
// non-ASCII text.
QString answer(int paragraphs, bool ascii)
{
    const QString sentence = ascii ? u"The parser now keeps its state between tokens, so nested calls work. "_s
                                   : u"Der Parser behält jetzt seinen Zustand – verschachtelte Aufrufe gehen. "_s;
    QString text;
    for (int p = 0; p < paragraphs; ++p) {
        text += u"Step %1. "_s.arg(p);
        for (int s = 0; s < 6; ++s)
            text += sentence;
        text += u"\n\n"_s;
    }
    return text;
}

void lowercasedWithoutWhitespace(benchmark::State &state)
{
    const QString text = answer(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::lowercasedWithoutWhitespace(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(lowercasedWithoutWhitespace)->ArgsProduct({ { 1, 20 }, { 1, 0 } })->ArgNames({ "paragraphs", "ascii" });

void collapseRepeatedText(benchmark::State &state)
{
    const QString block = answer(static_cast<int>(state.range(0)), true).trimmed();
    const QString text = state.range(1) != 0 ? block + u"\n\n"_s + block : block;
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::collapseRepeatedText(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(collapseRepeatedText)->ArgsProduct({ { 1, 20 }, { 0, 1 } })->ArgNames({ "paragraphs", "repeated" });

void isNearDuplicateText(benchmark::State &state)
{
    const QString a = answer(static_cast<int>(state.range(0)), false);
    const QString b = a + u" "_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::isNearDuplicateText(a, b));
}
BENCHMARK(isNearDuplicateText)->Arg(1)->Arg(20)->ArgName("paragraphs");

} // namespace

BENCHMARK_MAIN();
