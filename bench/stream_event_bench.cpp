// The GUI thread's cost per streamed event of a run: batches of answer deltas taken from the run's
// event buffer and applied by the streaming-event handler (live narrative entry, final summary,
// save and render scheduling, the card redrawn in place ten times a second), for answers of 1 KB
// and 1 MB, with the end of the stream. The cost per event should not grow with the answer.

#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/runs/stream_event_handler.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/window/app_view_model.h"
#include "virtual_clock.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ClaudeCLIService::StreamingEvent;

namespace {

void streamAnswer(benchmark::State &state)
{
    const qsizetype bytes = state.range(0);
    const QString paragraph = u"The reader walks every line, keeps the last value of each key and reports the first "
                              "malformed entry with its line number.\n\n"_s;
    qsizetype events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VirtualClock clock;
        Services services;
        services.clock = &clock;
        AppViewModel vm(services);
        const QUuid runID = QUuid::createUuid();
        AgentRunRecord record;
        record.id = record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.messageID = u"card"_s;
        record.status = AgentRunStatus::Running;
        Run run;
        run.runID = runID;
        run.provider = AIProvider::Claude;
        run.activeAgentRun = record;
        vm.runsFeature().registerRun(run);
        ChatMessage card;
        card.id = u"card"_s;
        card.displayKind = ChatMessage::AgentRun{ record };
        vm.messagesFeature().show({ card });
        state.ResumeTiming();

        // One batch per 33 ms of a stream of 20-byte deltas at 1,000 events a second.
        qsizetype produced = 0;
        QList<StreamEventBuffer::Entry> batch;
        for (qsizetype at = 0; produced < bytes; ++at) {
            // Numbered paragraphs: an answer, not one block repeated (which the summary collapses).
            const qsizetype paragraphNumber = (at * 20) / paragraph.size();
            const QString text = QString::number(paragraphNumber) + u". "_s + paragraph;
            const QString delta = text.mid((at * 20) % paragraph.size(), 20);
            produced += delta.size();
            ++events;
            batch.append({ StreamingEvent{ StreamingEvent::AssistantDelta{ delta } }, std::nullopt });
            if (produced >= bytes) {
                // The stream ends as a real one does: the end settles the summary once more.
                batch.append({ StreamingEvent{ StreamingEvent::Completed{ 0 } }, std::nullopt });
                ++events;
            }
            if (batch.size() >= 33 || produced >= bytes) {
                vm.runsFeature().handleStreamedBatch(runID, batch);
                batch.clear();
                clock.advance(33ms);
            }
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(vm.messagesFeature().list());
        state.ResumeTiming();
    }
    state.counters["ns/event"]
        = benchmark::Counter(double(events) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(streamAnswer)->ArgName("bytes")->Arg(1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
