// Builds the transcript page's message rows of a long thread: 2,000 messages, 500 of them agent runs
// with realistic logs (commands, reads, searches, narration, edits with stored diffs, a failed run's
// errors, spawned subagents), the others user prompts and assistant answers. The page builds these
// rows off the GUI thread on every full render; the goal is under 50 ms on one core. Also the native
// timeline rows of one run with a full log (1,400 entries; goal under 5 ms) and the cached look-up of
// an unchanged run. Counts heap allocations per build.

#include "bench_run_records.h"
#include "model/run_timeline_rows.h"
#include "runs/run_timeline_cache.h"
#include "ui/webtranscript/html/message_content_html.h"
#include "ui/webtranscript/html/page_images.h"

#include <QString>

#include <atomic>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// Heap allocations are counted at malloc, which both Qt's containers and operator new end in.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *pointer, size_t size);

namespace {

std::atomic<qint64> allocationCount{ 0 };

} // namespace

extern "C" void *malloc(size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *pointer, size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

namespace {

using BenchRunRecords::agentRun;
using BenchRunRecords::origin;

QList<ChatMessage> longThread()
{
    QList<ChatMessage> messages;
    for (int i = 0; i < 2000; ++i) {
        ChatMessage message;
        message.id = u"MSG-%1"_s.arg(i);
        message.timestamp = origin.addSecs(i * 150);
        switch (i % 4) {
        case 0:
            message.role = ChatMessage::Role::User;
            message.text
                = u"Please make the config writer keep its keys sorted and add a test for request %1."_s.arg(i);
            if (i % 40 == 0)
                message.attachmentPaths = { u"/home/user/shots/screen %1.png"_s.arg(i) };
            break;
        case 1:
            message.role = ChatMessage::Role::Assistant;
            message.displayKind = ChatMessage::AgentRun{ agentRun(i, 40) };
            break;
        default:
            message.role = ChatMessage::Role::Assistant;
            message.text
                = u"The reader walks every line, keeps the last value of each key and reports the first malformed "
                  "entry with its line number.\n\nThe writer sorts keys before it writes them, so two saves of "
                  "the same settings give the same file and the diff stays small."_s;
            break;
        }
        messages.append(message);
    }
    return messages;
}

void threadRows(benchmark::State &state)
{
    const QList<ChatMessage> messages = longThread();
    MessageContentHtml::RenderSettings settings;
    settings.markdownEnabled = state.range(0) != 0;
    settings.spawnedSubagentsByRunID.insert(u"RUN-5"_s,
        { { u"T-1"_s, u"Scout"_s, u"explorer"_s, origin.addSecs(5 * 600 + 3), u"#FF9F0A"_s, u"Haiku 4.5"_s,
            std::nullopt } });
    benchmark::DoNotOptimize(PageImages::timelineSymbolImageURLs()); // drawn once per process, not per build
    benchmark::DoNotOptimize(PageImages::providerIconImageURLs());
    benchmark::DoNotOptimize(PageImages::skillIconImageURL());
    qint64 allocations = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const qint64 before = allocationCount.load();
        qint64 size = 0;
        for (const ChatMessage &message : messages)
            size += MessageContentHtml::messageRowBodyHTML(message, settings).size();
        allocations += allocationCount.load() - before;
        bytes = size * 2;
        benchmark::DoNotOptimize(size);
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["htmlBytes"] = double(bytes);
}

void runTimelineRows(benchmark::State &state)
{
    const AgentRunRecord run = agentRun(1, 1399);
    qint64 allocations = 0;
    for (auto _ : state) {
        const qint64 before = allocationCount.load();
        benchmark::DoNotOptimize(RunTimelineRows::buildTimelineRows(run, false, {}));
        allocations += allocationCount.load() - before;
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["logEntries"] = double(run.logEntries.size());
}

void cachedRunTimelineRows(benchmark::State &state)
{
    const AgentRunRecord run = agentRun(2, 1399);
    benchmark::DoNotOptimize(RunTimelineCache::timelineRows(run, false, {}));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunTimelineCache::timelineRows(run, false, {}));
}

} // namespace

BENCHMARK(threadRows)->ArgNames({ "markdown" })->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(runTimelineRows)->Unit(benchmark::kMillisecond);
BENCHMARK(cachedRunTimelineRows)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
