// What an idle screen costs: the application's window shows the usage dashboard over a generated
// history, loaded and settled, and nothing changes; then the settings screen, the same way. Each is
// measured for 30 s as the CPU time of the whole application (this process and the web engine's
// processes it started) over the wall time, in percent of one core. Nothing on an idle screen
// should draw, so both stay near zero; the settings screen, measured in the same run, is the
// reference of a screen without animations.
//
// The history is a generated corpus under corpusRoot() (CORVANE_BENCH_CORPUS keeps it between
// runs). Needs a display (scripts/run-benchmarks.sh starts Xvfb when there is none).

#include "accounts/account_login_launcher.h"
#include "accounts/agent_account_usage_source.h"
#include "accounts/process_accounts.h"
#include "accounts/provider_account_store.h"
#include "app/window_qml_plugins.h"
#include "bench_corpus.h"
#include "bench_measure.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "startup_process.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "usage/claude_data_loader.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/app_view_model.h"
#include "viewmodel/window/main_shell_state.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 measuredMs = 30'000;
constexpr qint64 settleMs = 3'000;
constexpr qint64 timeoutMs = 10 * 60 * 1000;

// The CPU time in milliseconds of this process and every process below it (the web engine's).
double applicationCpuMs()
{
    double total = 0;
    const QHash<qint64, QList<QByteArray>> tree = BenchMeasure::processTreeStats();
    for (const QList<QByteArray> &fields : tree) {
        if (fields.size() > 12)
            total += fields[11].toDouble() + fields[12].toDouble();
    }
    return total * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

struct Screen {
    AppViewModel *window = nullptr;
    QQuickWindow *quickWindow = nullptr;
    MainShellState *shell = nullptr;
};
Screen g_screen;
double g_usagePercent = -1;
double g_settingsPercent = -1;

// Shows a section and waits until `shown` holds, no background work runs and no frame has been drawn
// for `settleMs` (what a screen plays as it comes up, such as a pulse, is over); a screen that keeps
// drawing is measured once it has shown its content for `drawingMs`, so that it shows as a cost.
constexpr qint64 drawingMs = 20'000;
bool settle(MainShellState::Section section, const std::function<bool()> &shown)
{
    g_screen.shell->selectSection(section);
    QElapsedTimer ready;
    QElapsedTimer undrawn;
    const QMetaObject::Connection drawing = QObject::connect(
        g_screen.quickWindow, &QQuickWindow::frameSwapped, g_screen.quickWindow, [&undrawn] { undrawn.start(); });
    const bool settled = StartupProcess::runEventsUntil(
        [&] {
            if (!shown() || BackgroundJob::running() > 0) {
                ready.invalidate();
                return false;
            }
            if (!ready.isValid()) {
                ready.start();
                undrawn.start();
            }
            return (ready.elapsed() >= settleMs && undrawn.elapsed() >= settleMs) || ready.elapsed() >= drawingMs;
        },
        timeoutMs);
    QObject::disconnect(drawing);
    return settled;
}

struct Idle {
    double percentOfACore = 0;
    int frames = 0; // the window's frames drawn meanwhile
};

// The application's CPU time over `measuredMs` of the event loop, in percent of one core.
Idle measureIdle()
{
    Idle idle;
    const QMetaObject::Connection counting = QObject::connect(
        g_screen.quickWindow, &QQuickWindow::frameSwapped, g_screen.quickWindow, [&idle] { ++idle.frames; });
    QElapsedTimer wall;
    wall.start();
    const double before = applicationCpuMs();
    StartupProcess::runEventsUntil([] { return false; }, measuredMs);
    idle.percentOfACore = (applicationCpuMs() - before) / double(wall.elapsed()) * 100.0;
    QObject::disconnect(counting);
    return idle;
}

void idleScreen(benchmark::State &state, MainShellState::Section section)
{
    if (!g_screen.shell)
        return state.SkipWithError("the window did not load");
    const auto shown = [section] {
        if (section != MainShellState::Section::Usage)
            return true;
        const UsageDashboardViewModel *dashboard = g_screen.window->usage()->dashboard();
        return dashboard->hasLoaded() && dashboard->hasCostRecord()
            && !g_screen.window->usage()->isRefreshingUsageData();
    };
    if (!settle(section, shown))
        return state.SkipWithError("the screen did not settle");
    Idle idle;
    for (auto _ : state) {
        idle = measureIdle();
        state.SetIterationTime(double(measuredMs) / 1e3);
    }
    state.counters["percentOfACore"] = idle.percentOfACore;
    state.counters["frames"] = idle.frames;
    (section == MainShellState::Section::Usage ? g_usagePercent : g_settingsPercent) = idle.percentOfACore;
}
BENCHMARK_CAPTURE(idleScreen, usage, MainShellState::Section::Usage)
    ->Name("Idle/UsageDashboard")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(idleScreen, settings, MainShellState::Section::Settings)
    ->Name("Idle/SettingsScreen")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // As the app's entry does: the transcript page's engine is set up before the application
    // object, which also settles the graphics API the windows draw with.
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    StartupProcess::setUpApplication();
    benchmark::Initialize(&argc, argv);

    const QString root = BenchCorpus::corpusRoot() + u"/usage-idle"_s;
    const BenchCorpus::Corpus corpus
        = BenchCorpus::ensureCorpus(root, BenchCorpus::Options{ .sessions = 600, .totalBytes = 150'000'000 });
    if (corpus.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
        return 1;
    }
    BenchCorpus::useCorpus(corpus);
    qputenv("XDG_CONFIG_HOME", qgetenv("HOME") + "/.config");
    UserDefaults::setValue(Preferences::threadMaxAgeDays.key, 0);

    // The process's accounts as the app has them (the accounts section of the page is theirs),
    // without the CLI update checks, which would ask the npm registry.
    ClaudeDataLoader accountUsageLoader;
    ProviderAccountStore accountStore({ Clock::system(), std::make_shared<TerminalAccountLogin>(),
        std::make_shared<AgentAccountUsageSource>(&accountUsageLoader) });
    ProcessAccounts::install(&accountStore, nullptr);

    auto window = std::make_unique<AppViewModel>(StartupProcess::signedInServices());
    auto engine = std::make_unique<QQmlApplicationEngine>();
    if (QQuickWindow *quickWindow = StartupProcess::loadMainWindow(*engine, *window)) {
        quickWindow->resize(1440, 900);
        StartupProcess::runEventsUntil(
            [&] { return quickWindow->findChild<MainShellState *>(u"mainShellState"_s) != nullptr; }, timeoutMs);
        g_screen = { window.get(), quickWindow, quickWindow->findChild<MainShellState *>(u"mainShellState"_s) };
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_usagePercent >= 0 && g_settingsPercent >= 0)
        std::printf("idle usage dashboard %.2f%% of one core, idle settings screen %.2f%% (goal: under 2%%)\n",
            g_usagePercent, g_settingsPercent);

    engine.reset();
    window.reset();
    ProcessAccounts::install(nullptr, nullptr);
    BackgroundJob::waitForAll();
    return 0;
}
