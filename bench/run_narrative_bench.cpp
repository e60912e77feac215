// Streams a long assistant answer through the run helpers that see every streamed event: delta
// clean-up, the live narrative digest of the pending text, appending to the final summary, and at
// each tool step the activity milestone, the segment's narration lines into the run log, and the
// assistant snapshot merged into the summary.
//
// Arguments: the answer's size in bytes (deltas are 10 bytes) and the route: 0 for the Claude CLI,
// whose final summary starts again at each tool step, 1 for the Codex CLI, whose summary keeps the
// whole answer. Compare the events/s of the two sizes: they stay level when no helper is quadratic in
// the answer's length.

#include "model/run_log.h"
#include "model/timeline_text.h"
#include "runs/run_narrative.h"
#include "runs/summary_index.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// One streamed event: an answer delta, or a tool step with its echo line.
struct StreamEvent {
    bool isToolStep = false;
    QString text;
};

// A realistic mix: narration, prose, fenced code, echoed activity lines and tool ids, with a tool
// step after every few paragraphs.
QList<StreamEvent> streamedAnswer(qsizetype bytes)
{
    static const QStringList paragraphs{
        u"Let me look at how the parser reads the configuration before changing it.\n\n"_s,
        u"The reader walks every line, keeps the last value of each key and reports the first malformed "
        "entry with its line number, so the error message already points at the right place.\n\n"_s,
        u"```cpp\nfor (const QString &line : lines) {\n    if (line.startsWith(u'#'))\n        continue;\n"
        "    const auto [key, value] = splitEntry(line);\n    values.insert(key, value);\n}\n```\n\n"_s,
        u"Explored 3 files\nRan git status\n\n"_s,
        u"I'll update the writer so that it keeps the keys sorted, then run the tests again.\n\n"_s,
        u"- the reader skips comments\n- the writer sorts keys\n- toolu_01ABCDEF echoed by the tool\n\n"_s,
        u"Now the test suite passes: 214 tests, none skipped. The only remaining warning comes from the "
        "generated code, which we do not touch.\n\n"_s,
    };
    static const QStringList toolEchoes{ u"Read src/config/reader.cpp"_s, u"grep -rn writeEntry src"_s,
        u"Edited src/config/writer.cpp +12 -3"_s, u"Ran ctest --output-on-failure"_s };
    QList<StreamEvent> events;
    qsizetype produced = 0;
    for (int paragraph = 0; produced < bytes; ++paragraph) {
        const QString &text = paragraphs[paragraph % paragraphs.size()];
        for (qsizetype at = 0; at < text.size(); at += 10)
            events.append({ false, text.mid(at, 10) });
        produced += text.toUtf8().size();
        if (paragraph % 5 == 4)
            events.append({ true, toolEchoes[(paragraph / 5) % toolEchoes.size()] });
    }
    return events;
}

void streamAnswer(benchmark::State &state)
{
    const QList<StreamEvent> events = streamedAnswer(state.range(0));
    const bool keepsSummary = state.range(1) == 1;
    for (auto _ : state) {
        AgentRunRecord record;
        QString summary;
        RunSummaryIndex index; // follows the summary, as the run keeps it
        QString pending; // assistant text since the last tool step
        QString segment; // the same, raw, as the snapshot at the step carries it
        for (const StreamEvent &event : events) {
            if (!event.isToolStep) {
                segment += event.text;
                const QString cleaned = RunNarrative::cleanedStreamedText(event.text);
                if (cleaned.isEmpty())
                    continue;
                pending = RunNarrative::appendingStreamedText(cleaned, std::move(pending));
                benchmark::DoNotOptimize(RunNarrative::narrativeDigest(pending));
                summary += cleaned;
                index.append(cleaned);
                continue;
            }
            if (const auto milestone = RunNarrative::activityLogText(u"tool"_s, event.text))
                RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, *milestone);
            const bool reasoning = TimelineText::isReasoningNarrativeText(pending);
            for (const QString &line : RunNarrative::narrationLines(pending)) {
                if (reasoning || RunNarrative::isNarrationPreamble(line))
                    RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, line);
            }
            const QString snapshot = RunNarrative::narrationText(segment);
            RunNarrative::recordAssistantNarration(record, snapshot);
            summary = RunNarrative::mergeAssistantSummary(snapshot, std::move(summary), index);
            if (!keepsSummary) {
                summary.clear();
                index.reset(summary);
            }
            pending.clear();
            segment.clear();
        }
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(record);
    }
    state.counters["events"] = double(events.size());
    state.counters["events/s"]
        = benchmark::Counter(double(events.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(streamAnswer)
    ->ArgNames({ "bytes", "codexRoute" })
    ->ArgsProduct({ { 200 * 1024, 400 * 1024 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
