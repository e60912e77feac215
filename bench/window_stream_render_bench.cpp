// The GUI thread's work for one streamed render of a run's card in a conversation of 20 and of 2,000
// messages: one batch of answer deltas applied to the run's live record, and the card redrawn in
// the conversation on screen and in the list model the views read. Timed in CPU time of the GUI
// thread. A render changes one row, so its cost should not grow with the conversation.

#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/runs/stream_event_handler.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/window/app_view_model.h"
#include "virtual_clock.h"

#include <QGuiApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ClaudeCLIService::StreamingEvent;

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

ChatMessage plainMessage(qsizetype index)
{
    ChatMessage message;
    message.id = u"message-%1"_s.arg(index);
    message.role = index % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
    message.text = u"Message %1: the reader walks every line and keeps the last value of each key."_s.arg(index);
    message.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index, Qt::UTC);
    return message;
}

void streamedRender(benchmark::State &state)
{
    const qsizetype count = state.range(0);
    VirtualClock clock;
    Services services;
    services.clock = &clock;
    AppViewModel vm(services);
    const QUuid runID = QUuid::createUuid();
    AgentRunRecord record;
    record.id = record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
    record.messageID = u"card"_s;
    record.showsInlineChatDisplay = true;
    record.status = AgentRunStatus::Running;
    Run run;
    run.runID = runID;
    run.provider = AIProvider::Claude;
    run.activeAgentRun = record;
    vm.runsFeature().registerRun(run);
    QList<ChatMessage> messages;
    for (qsizetype i = 0; i + 1 < count; ++i)
        messages.append(plainMessage(i));
    ChatMessage card;
    card.id = u"card"_s;
    card.role = ChatMessage::Role::Assistant;
    card.displayKind = ChatMessage::AgentRun{ record };
    messages.append(card);
    vm.messagesFeature().show(messages);

    std::vector<double> renders;
    qsizetype delta = 0;
    for (auto _ : state) {
        // One batch as the run's event buffer hands it over (its deltas joined into one), 0.12 s
        // after the last: it renders the card at once.
        const QList<StreamEventBuffer::Entry> batch{
            { StreamingEvent{ StreamingEvent::AssistantDelta{ u"word%1 word "_s.arg(delta++) } }, std::nullopt }
        };
        const double start = threadCpuMs();
        clock.advance(120ms);
        vm.runsFeature().handleStreamedBatch(runID, batch);
        renders.push_back(threadCpuMs() - start);
    }
    std::ranges::sort(renders);
    double total = 0;
    for (const double render : renders)
        total += render;
    state.counters["gui_ms_mean"] = renders.empty() ? 0 : total / double(renders.size());
    state.counters["gui_ms_median"] = renders.empty() ? 0 : renders[renders.size() / 2];
    state.counters["gui_ms_p90"] = renders.empty() ? 0 : renders[renders.size() * 9 / 10];
    state.counters["messages"] = double(vm.conversation()->messages()->rowCount());
}

} // namespace

BENCHMARK(streamedRender)
    ->ArgName("messages")
    ->Arg(20)
    ->Arg(2000)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
