#include "live_app_window.h"

#include "agent_clis.h"
#include "agents/claude/claude_run_options.h"
#include "app/app_palette.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "startup_process.h"
#include "storage/agent_run_store.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/claude_run_route.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/transcript/transcript_page_feed.h"
#include "viewmodel/window/app_view_model.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Signed in without asking the CLI, its models the catalogue, but asking the real CLI what a run's
// start needs of it, as the application's own port does once the window is signed in.
class LiveClaude final : public ClaudeCLIPort
{
public:
    explicit LiveClaude(ClaudeCLIService::LocationContext location)
        : m_location(std::move(location))
    { }
    ClaudeCLIService::AuthCheckResult checkAuthentication() override { return ClaudeAuth::Authenticated{}; }
    ClaudeCLIService::ModelDiscoveryResult discoverModels() override { return { claudeModelCatalog(), std::nullopt }; }
    std::optional<ClaudeEffort> defaultEffort() override { return std::nullopt; }
    std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override { return {}; }
    void prepareRunProbes() override { ClaudeCLIService::prepareRunProbes(m_location); }

private:
    const ClaudeCLIService::LocationContext m_location;
};

} // namespace

void LiveAppWindow::prepareBeforeApplication(const QByteArray &engineFlags)
{
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server " + engineFlags);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
}

void LiveAppWindow::prepareApplication(bool transcriptPage)
{
    QGuiApplication::setApplicationName(u"Corvane"_s);
    QGuiApplication::setOrganizationName(u"qel"_s);
    QGuiApplication::setPalette(AppPalette::dark());
    QQuickStyle::setStyle(u"Basic"_s);
    UserDefaults::setValue(Preferences::webTranscriptEnabled.key, transcriptPage);
}

std::expected<std::unique_ptr<LiveAppWindow>, QString> LiveAppWindow::open(
    const QJsonObject &mockScript, const QStringList &mockArguments)
{
    const auto program = AgentClis::executable(AgentCli::Claude);
    if (!program)
        return std::unexpected(program.error());
    std::unique_ptr<LiveAppWindow> live(new LiveAppWindow);
    live->m_home = QDir::homePath();
    auto mock = MockServer::start(MockServer::Api::Anthropic, live->m_home + u"/mock"_s,
        { .scenario = u"script"_s,
            .script = mockScript,
            .arguments = mockArguments,
            .idleSeconds = 900,
            .lifetimeSeconds = 3600 });
    if (!mock)
        return std::unexpected(mock.error());
    live->m_mock = std::move(*mock);
    live->m_claudeConfig = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    const CliFolders folders{ live->m_home, live->m_claudeConfig, qEnvironmentVariable("CODEX_HOME"),
        live->m_home + u"/tmp"_s };
    QProcessEnvironment environment = CliEnvironment::claude(folders, *live->m_mock);
    environment.insert(u"PATH"_s, QFileInfo(*program).absolutePath() + u":/usr/bin:/bin"_s);
    for (const QString &name : environment.keys())
        qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
    ClaudeCLIService::forgetProbeResults();
    ClaudeCLIService::setPermissionBridgeExecutablePath(QStringLiteral(CORVANE_APP_EXECUTABLE));
    const ClaudeCLIService::LocationContext location{ live->m_home, environment };

    Services services = StartupProcess::signedInServices();
    services.claude = std::make_shared<LiveClaude>(location);
    services.claudeRoute = std::make_shared<ClaudeRunRoute>([location] { return location; });
    live->m_store = services.agentRunStore;
    live->m_viewModel = std::make_unique<AppViewModel>(services);
    live->m_engine = std::make_unique<QQmlApplicationEngine>();
    live->m_window = StartupProcess::loadMainWindow(*live->m_engine, *live->m_viewModel);
    if (!live->m_window)
        return std::unexpected(u"the window did not load"_s);
    live->m_window->resize(1440, 900);
    AppViewModel &viewModel = *live->m_viewModel;
    QQuickWindow &window = *live->m_window;
    if (!StartupProcess::runEventsUntil(
            [&] {
                return window.findChild<QObject *>(u"mainShell"_s) && viewModel.sessionFeature().isSignedIn()
                    && !viewModel.sessionFeature().state().isRefreshing.get();
            },
            60000))
        return std::unexpected(u"the window never showed its shell"_s);
    return live;
}

LiveAppWindow::~LiveAppWindow() = default;

void LiveAppWindow::endMock()
{
    m_mock.reset();
}

QString LiveAppWindow::projectFolder(const QString &name) const
{
    const QString folder = m_home + u"/projects/"_s + name;
    QDir().mkpath(folder);
    return folder;
}

std::expected<QString, QString> LiveAppWindow::runMessage(const QString &prompt)
{
    sendMessage(prompt);
    return finishRun();
}

void LiveAppWindow::sendMessage(const QString &prompt)
{
    SendMessageRequest request;
    request.prompt = prompt;
    m_viewModel->sendController().sendMessage(request);
}

std::expected<QString, QString> LiveAppWindow::finishRun(bool started)
{
    QString session;
    const auto running = [&] {
        for (const auto &entry : std::as_const(m_viewModel->runsFeature().state().runs)) {
            if (entry.pendingRunSessionID)
                session = *entry.pendingRunSessionID;
        }
        return !m_viewModel->runsFeature().state().runs.isEmpty();
    };
    if (!started && !StartupProcess::runEventsUntil(running, 30000))
        return std::unexpected(u"the run did not start"_s);
    if (!StartupProcess::runEventsUntil([&] { return !running() && BackgroundJob::running() == 0; }, 120000))
        return std::unexpected(u"the run did not end"_s);
    return session;
}
