// The usage dashboard over the generated 1 GB history, as a window drives it: a refresh when no log
// has changed (the engine's warm load and cost statistics, the heatmap's selections and the GUI
// thread's rebuild of the page's lists), and what the user does on the page (choosing the heatmap's
// project, hovering a day, a resize), each as the GUI-thread work of its step in CPU time of that
// thread, so that other processes of a busy machine do not count. The page's own lists are read
// after every step as its bindings read them.
//
// The history is the generated corpus (CORVANE_BENCH_CORPUS keeps it between runs); the engine
// searches its Claude projects folder, named by CLAUDE_DATA_PATH.

#include "bench_corpus.h"
#include "bench_measure.h"
#include "usage/claude_data_loader.h"
#include "usage/usage_token_heatmap.h"
#include "viewmodel/base/published.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_state.h"
#include "virtual_clock.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using BenchMeasure::BestTime;

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The worst GUI-thread CPU time of one step, in milliseconds.
class WorstStep
{
public:
    template <typename Step> void time(Step step)
    {
        const double start = threadCpuMilliseconds();
        step();
        m_worst = std::max(m_worst, threadCpuMilliseconds() - start);
    }
    double worst() const { return m_worst; }

private:
    double m_worst = 0;
};

// What the page's bindings read after the dashboard announced a change.
void readPage(const UsageDashboardViewModel &dashboard)
{
    benchmark::DoNotOptimize(dashboard.headerSummary());
    benchmark::DoNotOptimize(dashboard.headerChips());
    benchmark::DoNotOptimize(dashboard.modelCostRows());
    benchmark::DoNotOptimize(dashboard.dailyCostBars());
    benchmark::DoNotOptimize(dashboard.sessionsByDay());
    benchmark::DoNotOptimize(dashboard.sessionsByHour());
    benchmark::DoNotOptimize(dashboard.projectRows());
    benchmark::DoNotOptimize(dashboard.recentSessions());
}

// What the heatmap card's bindings read after a change of its selection.
void readHeatmap(const UsageDashboardViewModel &dashboard)
{
    benchmark::DoNotOptimize(dashboard.projectOptions());
    benchmark::DoNotOptimize(dashboard.selectedProjectLabel());
    benchmark::DoNotOptimize(dashboard.headlineMetrics());
    benchmark::DoNotOptimize(dashboard.detailMetrics());
    benchmark::DoNotOptimize(dashboard.heatmapDescription());
    benchmark::DoNotOptimize(dashboard.cellLevels());
    benchmark::DoNotOptimize(dashboard.columnCount());
    benchmark::DoNotOptimize(dashboard.monthMarkers());
}

// A window's usage state and dashboard over the engine, refreshed as the usage feature does it:
// the cost statistics (computed again once the engine's 300 s cache has run out), the heatmap's
// selections on a worker, then both published on the GUI thread.
struct Dashboard {
    VirtualClock clock{ QDateTime::currentDateTimeUtc() };
    ClaudeDataLoader loader{ clock };
    UsageState state;
    Published<bool> isCodexConnected{ false };
    UsageDashboardViewModel dashboard{ state, isCodexConnected, clock, nullptr };

    // The worker's part of a refresh.
    std::optional<std::pair<ClaudeEstimatedCostUsage, std::shared_ptr<const UsageDashboardAggregates>>> compute()
    {
        const std::optional<ClaudeEstimatedCostUsage> cost = loader.loadEstimatedCostUsage();
        if (!cost)
            return std::nullopt;
        return std::pair(*cost, UsageTokenHeatmap::aggregate(*cost, loader.timeZone(), QDir::homePath()));
    }
    // The GUI thread's part: the state set, the dashboard's comparison and rebuild, the page's reads.
    void publish(const ClaudeEstimatedCostUsage &cost, std::shared_ptr<const UsageDashboardAggregates> aggregates)
    {
        state.dashboardAggregates.set(std::move(aggregates));
        state.estimatedCostUsage.set(cost);
        state.hasLoadedUsageData.set(true);
        dashboard.refresh();
        readPage(dashboard);
        readHeatmap(dashboard);
    }
    bool refresh()
    {
        auto computed = compute();
        if (!computed)
            return false;
        publish(computed->first, computed->second);
        return true;
    }
};

// The best time of each benchmark in this run and the worst GUI-thread steps, in milliseconds.
double g_refresh = 0, g_refreshGui = 0, g_projectChange = 0, g_hover = 0, g_resize = 0;
qsizetype g_projects = 0;

// Nothing changed on disk since the last refresh, but the statistics are older than the engine's
// cache: the refresh reads no log and computes everything again.
void unchangedRefresh(benchmark::State &state)
{
    Dashboard dashboard;
    if (!dashboard.refresh()) {
        state.SkipWithError("no usage in the history");
        return;
    }
    const qint64 filesRead = dashboard.loader.filesRead();
    WorstStep gui;
    for (auto _ : state) {
        dashboard.clock.advance(301s);
        const BestTime time(g_refresh);
        auto computed = dashboard.compute();
        gui.time([&] { dashboard.publish(computed->first, computed->second); });
    }
    g_refreshGui = gui.worst();
    state.counters["filesOpened"] = double(dashboard.loader.filesRead() - filesRead);
    state.counters["guiWorstMs"] = gui.worst();
    state.counters["rebuilds"] = dashboard.dashboard.rebuildCount();
}
BENCHMARK(unchangedRefresh)->Name("UnchangedRefresh")->Unit(benchmark::kMillisecond)->UseRealTime();

// Every project of the heatmap's menu chosen in turn, then all projects again.
void projectChange(benchmark::State &state)
{
    Dashboard dashboard;
    if (!dashboard.refresh()) {
        state.SkipWithError("no usage in the history");
        return;
    }
    QStringList paths;
    for (const QVariant &option : dashboard.dashboard.projectOptions())
        paths.append(option.toMap().value(u"path"_s).toString());
    paths.append(QString());
    g_projects = paths.size() - 1;
    WorstStep gui;
    for (auto _ : state) {
        for (const QString &path : std::as_const(paths)) {
            gui.time([&] {
                dashboard.dashboard.selectProject(path);
                readHeatmap(dashboard.dashboard);
            });
        }
    }
    g_projectChange = gui.worst();
    state.counters["projects"] = double(g_projects);
    state.counters["guiWorstMs"] = gui.worst();
}
BENCHMARK(projectChange)->Name("ProjectChange")->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer over every day of the heatmap in turn (a tooltip each), and the page resized through
// the widths a window takes.
void hoverAndResize(benchmark::State &state)
{
    Dashboard dashboard;
    if (!dashboard.refresh()) {
        state.SkipWithError("no usage in the history");
        return;
    }
    const qsizetype days = dashboard.dashboard.cellLevels().size();
    WorstStep hover;
    WorstStep resize;
    for (auto _ : state) {
        for (qsizetype day = 0; day < days; ++day)
            hover.time([&] { benchmark::DoNotOptimize(dashboard.dashboard.cellTooltip(int(day))); });
        for (double width = 600; width <= 1600; width += 20)
            resize.time([&] { benchmark::DoNotOptimize(dashboard.dashboard.gridGeometry(width)); });
    }
    g_hover = hover.worst();
    g_resize = resize.worst();
    state.counters["hoverWorstMs"] = hover.worst();
    state.counters["resizeWorstMs"] = resize.worst();
}
BENCHMARK(hoverAndResize)->Name("HoverAndResize")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (BenchCorpus::useUsageHistory().root.isEmpty())
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_refresh > 0)
        std::printf("unchanged refresh of the dashboard %.1f ms (goal 30 ms), of it %.2f ms on the GUI thread at "
                    "worst\n",
            g_refresh, g_refreshGui);
    if (g_projectChange > 0 || g_hover > 0)
        std::printf("GUI-thread work at worst (goal 16 ms): the heatmap's project changed %.2f ms (%lld projects), a "
                    "day hovered %.3f ms, a resize %.3f ms\n",
            g_projectChange, qlonglong(g_projects), g_hover, g_resize);
    return 0;
}
