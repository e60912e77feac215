#include "accounts/account_login_launcher.h"
#include "accounts/agent_account_usage_source.h"
#include "accounts/process_accounts.h"
#include "accounts/provider_account_store.h"
#include "accounts/tools/cli_tool_update_service.h"
#include "agents/claude/claude_run_options.h"
#include "agents/claude/permission_bridge_server.h"
#include "app/app_palette.h"
#include "app/main_window_start.h"
#include "app/single_instance.h"
#include "app/startup_migrations.h"
#include "app/window_qml_plugins.h"
#include "app/window_sounds.h"
#include "computeruse/computer_use_helper.h"
#include "platform/app_paths.h"
#include "platform/caret_blink_timeout.h"
#include "platform/child_process.h"
#include "platform/display_locale.h"
#include "platform/private_files.h"
#include "platform/qml_network_policy.h"
#include "platform/quit_signals.h"
#include "platform/serial_file_writer.h"
#include "platform/user_defaults.h"
#include "storage/agent_run_store.h"
#include "storage/dropped_file_store.h"
#include "storage/interrupted_saves.h"
#include "ui/effects/dialog_style.h"
#include "ui/newchat/new_chat_space_field.h"
#include "ui/webtranscript/transcript_page_engine.h"
#include "usage/claude_data_loader.h"
#include "viewmodel/sound/engine/corvane_soundtrack.h"
#include "viewmodel/sound/engine/cue_playback.h"
#include "viewmodel/window/app_view_model.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QThreadPool>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // The command-line modes take the process over before any GUI object exists, and before the
    // migrations, so a helper or bridge process never touches the settings or the data folder.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> status = ComputerUseHelperBridge::runIfRequested(arguments))
        return *status;
    if (const std::optional<int> status = runPermissionBridgeIfRequested(argc, argv))
        return *status;

    StartupMigrations::migrateLegacyUserDefaults();
    StartupMigrations::migrateLegacyApplicationSupportFolder();
    UserDefaults::makePrivate();

    // One instance per data folder, decided before anything touches the folder (the sweep below
    // would take the temporaries of the running instance's saves): a later launch hands its
    // arguments to the running instance and ends.
    auto [outcome, instance] = SingleInstance::claim(AppPaths::dataDirectory(), arguments.mid(1));
    if (outcome != SingleInstance::Outcome::First)
        return outcome == SingleInstance::Outcome::HandedOver ? 0 : 1;

    // Temporaries left by a save that a killed process never finished.
    InterruptedSaves::sweepStores();
    // Runs a killed instance left running can never finish: they end as interrupted, in every list.
    AgentRunStore::closeRunsLeftRunning(AppPaths::dataPath(u"agent-runs"_s));
    // What the data folder holds of conversations is the user's alone, also what older versions made.
    PrivateFiles::makeFolder(AppPaths::dataDirectory());

    qSetMessagePattern(u"[%{category}] %{message}"_s);
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(u"Corvane"_s);
    QGuiApplication::setOrganizationName(u"qel"_s);
    QGuiApplication::setPalette(AppPalette::dark());
    DisplayLocale::install();
    DialogStyle::install();
    // An idle window stops redrawing its caret.
    CaretBlinkTimeout caretBlinkTimeout(Clock::system());
    // SIGTERM, SIGINT and SIGHUP quit like closing the last window, from the moment a later launch
    // can find this instance on the bus.
    QuitSignals::install();
    if (instance) {
        instance->offerOnSessionBus();
        // A later launch brings the windows forward.
        QObject::connect(instance.get(), &SingleInstance::activationRequested, &app, [] {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (!window->isVisible() || window->transientParent())
                    continue;
                if (window->windowState() & Qt::WindowMinimized)
                    window->showNormal();
                window->raise();
                window->requestActivate();
            }
        });
    }

    // Images dropped on a window in earlier days are attached by now (the attaching copies them);
    // files older versions made with wider rights are narrowed; configuration files of runs whose
    // process was killed are removed.
    QThreadPool::globalInstance()->start([] {
        DroppedFileStore::removeStaleDropFolders(QDateTime::currentDateTimeUtc());
        PrivateFiles::restrictTree(AppPaths::dataDirectory());
        ClaudeCLIService::removeLeftoverMCPConfigFiles();
    });
    // Every sound is synthesized once per process, off the GUI thread, when first wanted; the bed
    // follows the new-chat stage.
    CorvaneSoundtrack &soundtrack = CorvaneSoundtrack::shared();
    CuePlayback::followSpaceField(soundtrack, NewChatSpaceField::instance());

    // The accounts of the agent CLIs and the CLI update checks, one of each for the process; every
    // child CLI a window starts gets the active account's folder from the store.
    ClaudeDataLoader accountUsageLoader;
    ProviderAccountStore accountStore({ Clock::system(), std::make_shared<TerminalAccountLogin>(),
        std::make_shared<AgentAccountUsageSource>(&accountUsageLoader) });
    ProcessAccounts::install(&accountStore, &CLIToolUpdateService::shared());

    AppViewModel viewModel;
    WindowSounds::connect(viewModel, soundtrack);
    QQmlApplicationEngine engine;
    // No element of the window fetches from the network, whatever text it shows.
    QmlNetworkPolicy::install(engine);
    engine.addImportPath(u"qrc:/"_s);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    MainWindowStart windowStart(viewModel);
    engine.setInitialProperties(windowStart.initialProperties());
    engine.load(QUrl(u"qrc:/Corvane/App/Main.qml"_s));
    windowStart.handTo(engine.rootObjects().value(0));
    const int status = app.exec();
    // No child outlives the application: one-shots and the runs' CLIs end here. A run's record is
    // saved when its window goes, below (left "running", it is closed as interrupted at the next
    // start).
    ChildProcess::endAll(std::chrono::seconds(5));
    // Saves still queued for the disk are written before the process ends.
    SerialFileWriter::flushAll();
    return status;
}
