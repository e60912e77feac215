// The native view of one agent run with a full log (1,400 entries): its timeline rows as the view
// draws them (the data half's rows, each row's view and text picked, the list model filled), on
// the GUI thread. Goal: under 5 ms for a run first shown. Also a shown run presented again with its
// rows from the cache (a row opened or closed) and, for reference, the data half's rows alone.

#include "bench_run_records.h"
#include "model/run_timeline_rows.h"
#include "platform/clock.h"
#include "viewmodel/timeline/agent_run_timeline.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The run with its final summary cleared, so that the finished run lists its rows.
AgentRunRecord fullRun(int index)
{
    AgentRunRecord run = BenchRunRecords::agentRun(index, 1399);
    run.finalSummary.clear();
    return run;
}

// A run first shown: a new view, a run the caches have not seen (a new run id each time).
void firstShownRunRows(benchmark::State &state)
{
    TimelineHost host(Clock::system());
    AgentRunRecord run = fullRun(1);
    int rows = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.runID = u"RUN-FIRST-%1"_s.arg(++shown);
        auto view = std::make_unique<AgentRunTimeline>();
        view->setHost(&host);
        state.ResumeTiming();
        view->setRun(run);
        rows = view->rows()->rowCount();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["logEntries"] = double(run.logEntries.size());
}

// A shown run presented again with its rows from the cache, as when the user opens or closes a
// row: every row's view picked again, the model changing the one row.
void cachedRunUpdate(benchmark::State &state)
{
    TimelineHost host(Clock::system());
    AgentRunTimeline view;
    view.setHost(&host);
    view.setRun(fullRun(2));
    QString terminalRow;
    for (int i = 0; i < view.rows()->rowCount() && terminalRow.isEmpty(); ++i) {
        const QModelIndex row = view.rows()->index(i);
        if (row.data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::TerminalCommands)
            terminalRow = row.data(TimelineRowModel::RowIDRole).toString();
    }
    for (auto _ : state)
        view.toggleTerminalRow(terminalRow);
    state.counters["rows"] = view.rows()->rowCount();
}

void dataRowsAlone(benchmark::State &state)
{
    const AgentRunRecord run = fullRun(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunTimelineRows::buildTimelineRows(run, false, {}));
}

} // namespace

BENCHMARK(firstShownRunRows)->Unit(benchmark::kMillisecond);
BENCHMARK(cachedRunUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(dataRowsAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
