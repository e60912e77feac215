#include "bench_corpus.h"
#include "platform/user_defaults.h"
#include "storage/thread_listing.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/window/app_view_model.h"
#include "writable_state.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DropPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

// Start-up of a signed-in window until it draws its first frame of the main shell with every
// session listed in its sidebar: the view model is made, the window is loaded, the start-up runs
// (settings, sign-in, the session list from the warm thread-summary cache) and the frame is drawn.
// The window lists the cached sessions first; the time ends with the frame after the scan that
// follows (on a worker, finding nothing changed) has ended. The sign-in answer is instant:
// `claude auth status` is a Node program whose own start-up is not the window's.
namespace {

BenchCorpus::Corpus g_corpus;
// Sessions the window lists; the corpus generator is asked for more, since some of its sessions
// are not listed as threads of their own.
constexpr int sessions = 2200;
constexpr int generatedSessions = 2780;
// The primary threads the warm listing gives; the window is ready when it lists them all.
int g_listed = 0;

class SignedInClaude final : public ClaudeCLIPort
{
public:
    ClaudeCLIService::AuthCheckResult checkAuthentication() override { return ClaudeAuth::Authenticated{}; }
    ClaudeCLIService::ModelDiscoveryResult discoverModels() override { return { claudeModelCatalog(), std::nullopt }; }
    std::optional<ClaudeEffort> defaultEffort() override { return std::nullopt; }
    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override { return {}; }
};

class NoCodex final : public CodexCLIPort
{
public:
    CodexConnection::Status loginStatus() override { return CodexConnection::BinaryMissing{}; }
    QList<ClaudeModelOption> loadCachedModels() override { return {}; }
    void respondToApproval(const QUuid &, const AgentApprovalRequest::RequestID &, AgentApprovalChoice) override { }
};

class NoCredentials final : public CredentialPort
{
public:
    bool hasKimiAPIKey() override { return false; }
    bool hasKimiModalCredentials() override { return false; }
    std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> saveKimiModalCredentials(
        const QString &, const QString &) override
    {
        return {};
    }
    void deleteKimiModalCredentials() override { }
};

Services benchServices()
{
    Services services = Services::production();
    services.claude = std::make_shared<SignedInClaude>();
    services.codex = std::make_shared<NoCodex>();
    services.credentials = std::make_shared<NoCredentials>();
    return services;
}

int listedPrimaryThreads(AppViewModel &window)
{
    int count = 0;
    for (const ClaudeThreadFolder &folder : WritableState(window).sidebar.folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            count += thread.kind == ClaudeThreadKind::Primary ? 1 : 0;
    }
    return count;
}

// Milliseconds of CPU time of the calling thread, or of the whole process.
double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void startUpToFirstFrame(benchmark::State &state)
{
    int listedSessions = 0;
    // Beside the wall time (which a busy machine stretches): the CPU time the start-up took, on the
    // GUI thread and in the whole process (workers and the render thread included); the best run.
    double guiCpu = 0;
    double processCpu = 0;
    // The first frame that lists every session, from the cache, before the scan ends; the best run.
    double listedFrame = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double guiStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        auto window = std::make_unique<AppViewModel>(benchServices());
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(u"qrc:/"_s);
        engine->setInitialProperties({ { u"viewModel"_s, QVariant::fromValue(window.get()) } });
        engine->load(QUrl(u"qrc:/Corvane/App/Main.qml"_s));
        auto *quickWindow
            = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        if (!quickWindow)
            return state.SkipWithError("the window did not load");

        bool listed = false;
        double listedAt = 0;
        bool ready = false;
        bool drawn = false;
        QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] {
            if (listed && listedAt == 0)
                listedAt = double(timer.nsecsElapsed()) / 1e6;
            drawn = ready;
        });
        while (!drawn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            listed = listed || listedPrimaryThreads(*window) >= g_listed;
            if (!ready && listedPrimaryThreads(*window) >= g_listed && quickWindow->findChild<QObject *>(u"mainShell"_s)
                && !WritableState(*window).session.isRefreshing.get()) {
                ready = true;
                quickWindow->update();
            }
            if (timer.elapsed() > 60000) {
                std::fprintf(stderr, "listed %d of %d sessions; shell %s\n", listedPrimaryThreads(*window), g_listed,
                    quickWindow->findChild<QObject *>(u"mainShell"_s) ? "shown" : "not shown");
                return state.SkipWithError("the window never showed the listed sessions");
            }
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const double gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiStart;
        const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        guiCpu = guiCpu == 0 ? gui : std::min(guiCpu, gui);
        processCpu = processCpu == 0 ? process : std::min(processCpu, process);
        listedFrame = listedFrame == 0 ? listedAt : std::min(listedFrame, listedAt);
        listedSessions = listedPrimaryThreads(*window);

        // The scan after the cached list finishes before the next start.
        while (WritableState(*window).session.isRefreshing.get())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        engine.reset();
        window.reset();
        BackgroundJob::waitForAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["listed_sessions"] = listedSessions;
    state.counters["listed_frame_ms"] = listedFrame;
    state.counters["gui_cpu_ms"] = guiCpu;
    state.counters["process_cpu_ms"] = processCpu;
}
BENCHMARK(startUpToFirstFrame)
    ->Name("Window/StartUpToFirstFrame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Basic"_s);
    benchmark::Initialize(&argc, argv);
    const QString root = BenchCorpus::corpusRoot() + u"/window-startup"_s;
    g_corpus = BenchCorpus::ensureCorpus(
        root, BenchCorpus::Options{ .sessions = generatedSessions, .totalBytes = 120'000'000 });
    if (g_corpus.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus under %s\n", qPrintable(root));
        return 1;
    }
    BenchCorpus::useCorpus(g_corpus);
    // The window's settings live in the scratch home too.
    qputenv("XDG_CONFIG_HOME", qgetenv("HOME") + "/.config");
    // Every session of the corpus is listed: no age or count limit.
    UserDefaults::setValue(Settings::maxAgeDaysKey, 0);
    UserDefaults::setValue(Settings::maxPrimaryThreadsKey, 100000);
    // The warm cache: one listing writes it.
    for (const ClaudeThreadFolder &folder : ClaudeStorageService::loadThreadSummaries()) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            g_listed += thread.kind == ClaudeThreadKind::Primary ? 1 : 0;
    }
    if (g_listed < sessions) {
        std::fprintf(stderr, "the corpus lists %d sessions, fewer than %d\n", g_listed, sessions);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
