// One computer-use helper run from its start to its answer, as the server script pays it for each
// helper command of a tool call: list-apps (goal: under 50 ms at the median) and get-app-state of
// the test fixture's window. The helper runs on a display and session bus of the benchmark's own
// (tests/computeruse/desktop_session.h); each repetition is one process, so the median is the
// figure to read.

#include "desktop_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

DesktopSession *session = nullptr;

void runHelper(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const DesktopSession::Answer answer = session->helper(arguments);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (answer.status != 0) {
            state.SkipWithError(answer.output.constData());
            return;
        }
    }
}

void BM_HelperListApps(benchmark::State &state)
{
    runHelper(state, { u"list-apps"_s });
}

void BM_HelperGetAppState(benchmark::State &state)
{
    runHelper(state, { u"get-app-state"_s, u"--app"_s, u"computer_use_fixture"_s });
}

BENCHMARK(BM_HelperListApps)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(40)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HelperGetAppState)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    DesktopSession desktop;
    if (!desktop.failure().isEmpty()) {
        std::fprintf(stderr, "computer_use_helper_bench: %s\n", qPrintable(desktop.failure()));
        return 1;
    }
    if (!desktop.startFixture()) {
        std::fprintf(stderr, "computer_use_helper_bench: the fixture did not come up\n");
        return 1;
    }
    session = &desktop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    return 0;
}
