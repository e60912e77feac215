#include "startup_process.h"

#include "app/app_palette.h"
#include "app/main_window_start.h"
#include "bench_measure.h"
#include "platform/preferences.h"
#include "platform/serial_file_writer.h"
#include "platform/user_defaults.h"
#include "storage/thread_listing.h"
#include "storage/thread_summary_cache.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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
    std::expected<void, KimiCredentialStore::KimiCredentialError> saveKimiAPIKey(const QString &) override
    {
        return {};
    }
    void deleteKimiAPIKey() override { }
    bool hasKimiModalCredentials() override { return false; }
    std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> saveKimiModalCredentials(
        const QString &, const QString &) override
    {
        return {};
    }
    void deleteKimiModalCredentials() override { }
};

class NoTitles final : public ThreadTitlePort
{
public:
    std::optional<QString> claudeThreadTitle(
        const QString &, const QString &, const QString &, const QHash<QString, QString> &) override
    {
        return std::nullopt;
    }
    std::optional<QString> codexThreadTitle(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

// The start is over once the process has stayed this long, after the settled list was drawn,
// without background work and with its CPU time all but still: the list sets off more work (the
// selected thread's load, the warm-up of its neighbours, the frames of whatever animates), and all
// of it is the start's.
constexpr qint64 quietMs = 1000;
constexpr double quietCpuMs = 50;
constexpr qint64 timeoutMs = 10 * 60 * 1000;

bool hasBackgroundWork()
{
    return BackgroundJob::running() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0;
}

// Watches a started window from the event loop (never by spinning it, which would count as the
// start's CPU time) until its list has settled and the process has gone quiet.
class SettleWatch
{
public:
    SettleWatch(AppViewModel &window, QQuickWindow &quickWindow, const QElapsedTimer &wall)
        : m_window(window)
        , m_quickWindow(quickWindow)
        , m_wall(wall)
    {
        const Published<bool> &refreshing = window.sessionFeature().state().isRefreshing;
        window.sessionFeature().state().isRefreshing.addListener([this, &refreshing] {
            m_loading = m_loading || refreshing.get();
            const bool loaded = m_loaded;
            m_loaded = m_loaded || (m_loading && !refreshing.get());
            if (m_loaded && !loaded)
                trace("the list is loaded");
        });
        QObject::connect(&quickWindow, &QQuickWindow::frameSwapped, &quickWindow, [this] {
            if (!m_swapped)
                trace("the first frame is drawn");
            m_swapped = true;
            m_drawn = m_drawn || m_frameAsked;
            if (m_readyMs < 0 && m_readyFrame) {
                m_readyMs = msSinceProcessStart();
                // Said at once as well: a start whose process never goes quiet reports nothing else.
                std::fprintf(stderr, "ready to type %.0f ms after the process started\n", m_readyMs);
            }
        });
        // Whether the frame being drawn is the ready one, judged as the scene is synchronised (the
        // GUI thread waits meanwhile, so its state can be read).
        QObject::connect(
            &quickWindow, &QQuickWindow::beforeSynchronizing, &quickWindow,
            [this] {
                m_readyFrame = m_readyFrame || isReady();
                if (!m_shellFrame && m_quickWindow.findChild<QObject *>(u"mainShell"_s)) {
                    m_shellFrame = true;
                    trace("a frame with the shell is synchronised");
                }
                const QQuickItem *focused = m_quickWindow.activeFocusItem();
                if (!m_focusFrame && focused && focused->objectName() == u"composerTextArea"_s) {
                    m_focusFrame = true;
                    trace("a frame with the composer focused is synchronised");
                }
            },
            Qt::DirectConnection);
    }

    // Runs the event loop until the start is over; false when it never settled.
    bool wait()
    {
        if (StartupProcess::runEventsUntil([this] { return settled(); }, timeoutMs))
            return true;
        std::fprintf(stderr, "the start did not settle (list loaded: %s, %d threads listed)\n", m_loaded ? "yes" : "no",
            StartupProcess::listedPrimaryThreads(m_window));
        return false;
    }

    // The process's CPU time and the wall time when the quiet stretch began, in milliseconds.
    double cpuMs() const { return m_quietCpu; }
    double settledMs() const { return m_quietWall; }
    // The time from the process's start to the first frame that showed the main shell with the
    // list loaded and the composer holding the keyboard, in milliseconds; negative when none has.
    double readyMs() const { return m_readyMs; }

private:
    // With CORVANE_BENCH_TRACE=1, the steps of the start on stderr, in milliseconds since the
    // process started.
    static void trace(const char *step)
    {
        static const bool tracing = qEnvironmentVariableIntValue("CORVANE_BENCH_TRACE") == 1;
        if (tracing)
            std::fprintf(stderr, "%7.0f ms  %s\n", msSinceProcessStart(), step);
    }

    bool isReady() const
    {
        const QQuickItem *focused = m_quickWindow.activeFocusItem();
        return m_loaded && m_quickWindow.findChild<QObject *>(u"mainShell"_s) && focused
            && focused->objectName() == u"composerTextArea"_s;
    }

    // From /proc/self/stat's start time, in the kernel's clock ticks since boot.
    static double msSinceProcessStart()
    {
        QFile stat(u"/proc/self/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double startedMs = fields.value(19).toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK));
        return StartupProcess::cpuMs(CLOCK_BOOTTIME) - startedMs;
    }

    bool settled()
    {
        const double cpu = StartupProcess::cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double now = double(m_wall.nsecsElapsed()) / 1e6;
        if (!m_frameAsked && m_loaded && m_quickWindow.findChild<QObject *>(u"mainShell"_s)) {
            m_frameAsked = true;
            m_quickWindow.update();
        }
        const bool quiet = m_drawn && !hasBackgroundWork() && BackgroundJob::started() == m_jobsSeen;
        m_jobsSeen = BackgroundJob::started();
        if (!quiet || (m_quietWall >= 0 && cpu - m_quietCpu > quietCpuMs)) {
            m_quietWall = quiet ? now : -1;
            m_quietCpu = cpu;
        } else if (m_quietWall < 0) {
            m_quietWall = now;
            m_quietCpu = cpu;
        } else if (now - m_quietWall >= double(quietMs)) {
            return true;
        }
        return false;
    }

    AppViewModel &m_window;
    QQuickWindow &m_quickWindow;
    const QElapsedTimer &m_wall;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_frameAsked = false;
    bool m_drawn = false;
    bool m_swapped = false;
    bool m_shellFrame = false; // render thread only
    bool m_focusFrame = false; // render thread only
    std::atomic<bool> m_readyFrame = false;
    double m_readyMs = -1;
    quint64 m_jobsSeen = 0;
    double m_quietWall = -1;
    double m_quietCpu = 0;
};

// The app's start until its session list settled: the window is made and shown, the start-up
// runs (settings, sign-in, the cached list, the listing), the final list is drawn, and the work it
// sets off has ended. The CPU time and memory are the whole process's since it began.
int measureWindowStart(int argc, char **argv)
{
    QElapsedTimer wall;
    wall.start();
    // As the app's entry does: the transcript page's engine is set up before the application
    // object, which also settles the graphics API the windows draw with.
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    StartupProcess::setUpApplication();
    // The composer holds the keyboard at the end of the start, and each blink of its caret draws the
    // window again: work of the caret, not of the start, which would never let the process go quiet.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // Every session of the history is listed: no age or count limit.
    UserDefaults::setValue(Preferences::threadMaxAgeDays.key, 0);
    UserDefaults::setValue(Preferences::threadMaxPrimaryThreads.key, 100000);

    StartupProcess::MainWindow main = StartupProcess::openMainWindow(StartupProcess::signedInServices());
    if (!main.window)
        return 1;
    std::unique_ptr<AppViewModel> &window = main.viewModel;
    std::unique_ptr<QQmlApplicationEngine> &engine = main.engine;
    QQuickWindow *quickWindow = main.window;
    SettleWatch watch(*window, *quickWindow, wall);
    if (!watch.wait())
        return 1;
    std::printf("measured process_cpu_ms=%.1f gui_cpu_ms=%.1f peak_mb=%.1f rss_mb=%.1f settled_ms=%.1f listed=%d "
                "ready_ms=%.1f\n",
        watch.cpuMs(), StartupProcess::cpuMs(CLOCK_THREAD_CPUTIME_ID), BenchMeasure::statusMegabytes("VmHWM"),
        BenchMeasure::statusMegabytes("VmRSS"), watch.settledMs(), StartupProcess::listedPrimaryThreads(*window),
        watch.readyMs());
    std::fflush(stdout);
    engine.reset();
    window.reset();
    BackgroundJob::waitForAll();
    SerialFileWriter::flushAll();
    return 0;
}

// The storage listing alone, with no summary cache: the CPU time and the memory it adds.
int measureListing(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile::remove(ClaudeStorageService::threadSummaryCachePath());
    const double before = BenchMeasure::statusMegabytes("VmRSS");
    const double cpu = StartupProcess::cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    const QList<ClaudeThreadFolder> folders = ClaudeStorageService::loadThreadSummaries();
    qsizetype threads = 0;
    for (const ClaudeThreadFolder &folder : folders)
        threads += folder.threads.size();
    std::printf("measured process_cpu_ms=%.1f peak_mb=%.1f start_mb=%.1f settled_ms=%.1f listed=%lld\n",
        StartupProcess::cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu, BenchMeasure::statusMegabytes("VmHWM"), before,
        double(wall.nsecsElapsed()) / 1e6, qlonglong(threads));
    std::fflush(stdout);
    return 0;
}

} // namespace

namespace StartupProcess {

Services signedInServices()
{
    Services services = Services::production();
    services.claude = std::make_shared<SignedInClaude>();
    services.codex = std::make_shared<NoCodex>();
    services.credentials = std::make_shared<NoCredentials>();
    services.threadTitles = std::make_shared<NoTitles>();
    return services;
}

void setUpApplication()
{
    QGuiApplication::setApplicationName(u"Corvane"_s);
    QGuiApplication::setOrganizationName(u"qel"_s);
    QGuiApplication::setPalette(AppPalette::dark());
    QQuickStyle::setStyle(u"Basic"_s);
}

QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, AppViewModel &window)
{
    engine.addImportPath(u"qrc:/"_s);
    // As the application makes its windows: the window's content gate and update service go to it.
    MainWindowStart start(window);
    engine.setInitialProperties(start.initialProperties());
    engine.load(QUrl(u"qrc:/Corvane/App/Main.qml"_s));
    QQuickWindow *loaded
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    start.handTo(loaded);
    return loaded;
}

MainWindow openMainWindow(const Services &services)
{
    MainWindow main;
    main.viewModel = std::make_unique<AppViewModel>(services);
    main.engine = std::make_unique<QQmlApplicationEngine>();
    main.window = loadMainWindow(*main.engine, *main.viewModel);
    if (!main.window)
        std::fprintf(stderr, "the window did not load\n");
    return main;
}

int listedPrimaryThreads(AppViewModel &window)
{
    int count = 0;
    for (const ClaudeThreadFolder &folder : window.threadsFeature().state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            count += thread.kind == ClaudeThreadKind::Primary ? 1 : 0;
    }
    return count;
}

double cpuMs(int clock)
{
    timespec now{};
    clock_gettime(clockid_t(clock), &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool runEventsUntil(const std::function<bool()> &done, qint64 timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer poll;
    bool reached = done();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        reached = done();
        if (reached || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    if (!reached) {
        poll.start(5);
        loop.exec();
    }
    return reached;
}

std::optional<int> runChildIfRequested(int argc, char **argv)
{
    if (argc < 2)
        return std::nullopt;
    if (std::strcmp(argv[1], windowStartArgument) == 0)
        return measureWindowStart(argc, argv);
    if (std::strcmp(argv[1], listingArgument) == 0)
        return measureListing(argc, argv);
    return std::nullopt;
}

QProcessEnvironment environmentFor(const QString &home, const QString &claudeConfigDir, const QString &codexHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    environment.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
    environment.insert(u"CLAUDE_CONFIG_DIR"_s, claudeConfigDir);
    environment.insert(u"CODEX_HOME"_s, codexHome);
    return environment;
}

QHash<QString, double> measure(const char *argument, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({ QString::fromLatin1(argument) });
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForStarted() || !child.waitForFinished(int(timeoutMs) + 60'000)) {
        std::fprintf(stderr, "%s: %s\n", argument, qPrintable(child.errorString()));
        child.kill();
        child.waitForFinished();
        return {};
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: the child ended with status %d\n", argument, child.exitCode());
        return {};
    }
    QHash<QString, double> measures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("measured "))
            continue;
        for (const QByteArray &field : line.mid(9).split(' ')) {
            const qsizetype equals = field.indexOf('=');
            if (equals > 0)
                measures.insert(QString::fromLatin1(field.left(equals)), field.mid(equals + 1).toDouble());
        }
    }
    if (measures.isEmpty())
        std::fprintf(stderr, "%s: the child reported no measures\n", argument);
    return measures;
}

} // namespace StartupProcess
