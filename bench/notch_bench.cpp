#include "bench_corpus.h"
#include "fake_notch_chat_window.h"
#include "storage/thread_listing.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "virtual_clock.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

// The recent-chats panel and the notch pill over 2,200 chats listed from the generated corpus: the
// GUI thread's work (its CPU time) of one refresh when nothing changed, and of one run changing
// state (one card updated, the list not rebuilt).
namespace {

QList<ClaudeThreadFolder> g_folders;
constexpr int chatCount = 2200;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The listed primary chats, topped up to 2,200 with copies under new ids; the first one shown.
QStringList fill(FakeNotchChatWindow &window)
{
    window.folderList = g_folders;
    QStringList ids;
    QList<ClaudeThreadSummary> primaries;
    for (ClaudeThreadFolder &folder : window.folderList) {
        folder.threads.removeIf([](const ClaudeThreadSummary &t) { return t.kind != ClaudeThreadKind::Primary; });
        primaries.append(folder.threads);
    }
    for (int copy = 0; !primaries.isEmpty() && primaries.size() + copy < chatCount; ++copy) {
        ClaudeThreadSummary thread = primaries.at(copy % primaries.size());
        thread.id += u"-copy-"_s + QString::number(copy);
        window.folderList.last().threads.append(thread);
    }
    for (const ClaudeThreadFolder &folder : std::as_const(window.folderList)) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            ids.append(thread.id);
    }
    if (!ids.isEmpty())
        window.selectedID = ids.first();
    return ids;
}

void report(benchmark::State &state, std::vector<double> &times)
{
    std::ranges::sort(times);
    state.counters["ms_median"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["ms_worst"] = times.empty() ? 0 : times.back();
}

struct ShownPanel {
    FakeNotchChatWindow window;
    QStringList ids;
    VirtualClock clock;
    std::unique_ptr<NotchPanelViewModel> panel;

    ShownPanel()
    {
        ids = fill(window);
        panel = std::make_unique<NotchPanelViewModel>(window, window.feed(), clock);
        panel->appear();
        clock.advance(std::chrono::seconds(1));
    }
    // The window publishes its listing; the panel's gate passes it.
    double refresh()
    {
        const double start = threadCpuMs();
        window.touch();
        clock.advance(ChatDeckRefreshGate::throttleInterval);
        return threadCpuMs() - start;
    }
};

void panelUnchanged(benchmark::State &state)
{
    ShownPanel shown;
    QSignalSpy updates(shown.panel->cards(), &QAbstractItemModel::dataChanged);
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(shown.refresh());
    report(state, times);
    state.counters["cards"] = shown.panel->cards()->rowCount();
    state.counters["cards_updated"] = double(updates.size());
}
BENCHMARK(panelUnchanged)->Name("Notch/PanelRefreshUnchanged")->Unit(benchmark::kMillisecond)->Iterations(50);

// Each iteration one chat starts or stops working.
void panelRunStateChange(benchmark::State &state)
{
    ShownPanel shown;
    QSignalSpy updates(shown.panel->cards(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(shown.panel->cards(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(shown.panel->cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(shown.panel->cards(), &QAbstractItemModel::modelReset);
    // A chat that works throughout, so the status pills stay as they are.
    shown.window.busyThreads.insert(shown.ids.at(5));
    shown.refresh();
    updates.clear();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const QString &id = shown.ids.at(100 + (n++ / 2) * 7 % 2000);
        if (shown.window.busyThreads.contains(id))
            shown.window.busyThreads.remove(id);
        else
            shown.window.busyThreads.insert(id);
        times.push_back(shown.refresh());
    }
    report(state, times);
    state.counters["cards_updated_per_change"] = double(updates.size()) / double(std::max(1, n));
    state.counters["rows_inserted_removed_reset"] = double(inserted.size() + removed.size() + reset.size());
}
BENCHMARK(panelRunStateChange)->Name("Notch/PanelRunStateChange")->Unit(benchmark::kMillisecond)->Iterations(50);

// The pill follows every change of its window (the circles): one change when nothing changed.
void pillUnchanged(benchmark::State &state)
{
    FakeNotchChatWindow window;
    fill(window);
    VirtualClock clock;
    NotchBarViewModel bar(window, window.feed(), window, clock);
    std::vector<double> times;
    for (auto _ : state) {
        const double start = threadCpuMs();
        window.touch();
        times.push_back(threadCpuMs() - start);
    }
    report(state, times);
}
BENCHMARK(pillUnchanged)->Name("Notch/PillRefreshUnchanged")->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchCorpus::Options many;
    many.sessions = 2200;
    many.totalBytes = 120'000'000;
    many.subagentPercent = 10;
    const BenchCorpus::Corpus corpus
        = BenchCorpus::ensureCorpus(BenchCorpus::corpusRoot() + u"/window-thread-list-2200"_s, many);
    if (corpus.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(BenchCorpus::corpusRoot()));
        return 1;
    }
    BenchCorpus::useCorpus(corpus);
    g_folders = ClaudeStorageService::loadThreadSummaries();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
