#include "agents/claude/permission_bridge.h"
#include "built_features.h"
#include "platform/preferences.h"
#include "platform/serial_file_writer.h"
#include "platform/user_defaults.h"
#include "session_reload_counter.h"
#include "storage/thread_metadata_file.h"
#include "test_ports.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/startup/startup_controller.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/usage/usage.h"
#include "wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QSize>

#include <future>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How many match rules this process has on the session bus.
std::optional<uint> sessionBusMatchRules()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
        u"org.freedesktop.DBus.Debug.Stats"_s, u"GetConnectionStats"_s);
    call << bus.baseService();
    const QDBusReply<QVariantMap> reply = bus.call(call);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value().value(u"MatchRules"_s).toUInt();
}

void setModificationTime(const QString &path, std::chrono::hours age)
{
    const auto then = std::chrono::system_clock::now() - age;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(then.time_since_epoch()).count();
    const timeval times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// The start-up with its real neighbours, counting what it starts in them: the session-list
// reloads, the skill loads, and the bridge's reads of pending requests.
struct CountingWindow {
    TestPorts ports;
    Built<StreamFeatures> features{ ports.services() };
    std::shared_ptr<SessionReloads> reloads = countSessionReloads(features.session);
    int skillLoads = 0;

    CountingWindow()
    {
        features.composer.reloadInstalledSkills = [this] { ++skillLoads; };
    }

    // What the start-up sets in the features below it.
    struct Started {
        const SessionState &session;
        const PreferencesState &preferences;
        const ThreadMetadataState &metadata;
        const SidebarState &sidebar;
    };
    Started state() const
    {
        return { features.session.state(), features.settings.state(), features.metadata.state(),
            features.threads.state() };
    }
    int sessionReloads() const { return reloads->count; }
    int bridgeRefreshes() const { return ports.bridge->loads; }

    void startUp()
    {
        features.startup.startUp();
        settleBackgroundWork();
    }
};

} // namespace

TEST(StartUp, RunsOnceEvenWhenAskedTwice)
{
    const std::optional<uint> rulesBefore = sessionBusMatchRules();
    ASSERT_TRUE(rulesBefore) << "the session bus of the test run keeps connection statistics";
    {
        CountingWindow window;
        window.features.startup.startUp();
        window.features.startup.startUp();
        settleBackgroundWork();
        window.features.startup.startUp();
        settleBackgroundWork();

        EXPECT_EQ(sessionBusMatchRules(), *rulesBefore + 1) << "one subscription to the bridge's notification";
        EXPECT_EQ(window.ports.bridge->observers, 1);
        EXPECT_EQ(window.ports.codex->statusChecks, 1);
        EXPECT_EQ(window.ports.scriptedClaude().authChecks, 1);
        EXPECT_EQ(window.skillLoads, 1);
        window.ports.clock->runDue(); // the bridge's first read is scheduled at once
        settleBackgroundWork();
        // Other test processes on this session bus post bridge notifications too: one that lands
        // before the first read postpones it by the notification delay, and it still runs once.
        if (window.bridgeRefreshes() == 0) {
            window.ports.clock->advance(std::chrono::seconds(1));
            settleBackgroundWork();
        }
        EXPECT_EQ(window.bridgeRefreshes(), 1);
        EXPECT_EQ(window.sessionReloads(), 1) << "the sign-in check ends with the first session list";
        EXPECT_TRUE(std::holds_alternative<ClaudeAuth::Authenticated>(window.state().session.authState.get()));
        EXPECT_TRUE(window.reloads->statusesShown.contains(u"Ready"_s)) << "the sign-in's, before the list's own";
        EXPECT_EQ(window.state().session.codexConnectionDetail.get(),
            u"Codex CLI was not found. Install it, or install the ChatGPT app, then refresh."_s);
        for (const char *folder : { "requests", "responses", "configs" })
            EXPECT_TRUE(QFileInfo(window.ports.bridge->rootFolder() + u'/' + QLatin1StringView(folder)).isDir());
    }
    EXPECT_EQ(sessionBusMatchRules(), *rulesBefore) << "teardown ends the subscription";
}

TEST(StartUp, SweepsBridgeFilesOlderThanTwelveHours)
{
    CountingWindow window;
    const QString requests = window.ports.bridge->rootFolder() + u"/requests"_s;
    const QString stale = TestEnvironment::writeFile(requests + u"/stale-session/R1.json"_s, "{}");
    const QString fresh = TestEnvironment::writeFile(requests + u"/fresh-session/R2.json"_s, "{}");
    setModificationTime(stale, 13h);
    setModificationTime(QFileInfo(stale).absolutePath(), 13h);
    setModificationTime(fresh, 11h);
    setModificationTime(QFileInfo(fresh).absolutePath(), 11h);

    window.startUp();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(stale).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST(StartUp, RestoresTheStoredSettings)
{
    const struct {
        const char *name;
        QString key;
        QVariant stored;
        // What start-up made of it: the property read back, the key as stored afterwards.
        std::function<QVariant(const CountingWindow::Started &)> property;
        QVariant expected;
        QVariant storedAfter;
        int sessionReloadsBeforeSignIn;
    } cases[] = {
        { "LegacyPermissionMode", u"tarnwick.permissionMode"_s, u"defaultPermissions"_s,
            [](const CountingWindow::Started &s) {
                return QVariant(rawValue(s.preferences.selectedPermissionMode.get()));
            },
            u"ask"_s, u"ask"_s, 0 },
        { "PlanMode", u"tarnwick.permissionMode"_s, u"plan"_s,
            [](const CountingWindow::Started &s) {
                return QVariant(rawValue(s.preferences.selectedPermissionMode.get()) + u'/'
                    + rawValue(s.preferences.lastSelectedNonPlanPermissionMode));
            },
            u"plan/auto"_s, u"plan"_s, 0 },
        { "UnknownPermissionMode", u"tarnwick.permissionMode"_s, u"yolo"_s,
            [](const CountingWindow::Started &s) {
                return QVariant(rawValue(s.preferences.selectedPermissionMode.get()));
            },
            u"auto"_s, u"yolo"_s, 0 },
        { "NegativeAge", u"tarnwick.threadVisibility.maxAgeDays"_s, -3,
            [](const CountingWindow::Started &s) { return QVariant(s.preferences.threadVisibilityMaxAgeDays.get()); },
            0, 0, 1 },
        { "UnchangedAge", u"tarnwick.threadVisibility.maxAgeDays"_s, 10,
            [](const CountingWindow::Started &s) { return QVariant(s.preferences.threadVisibilityMaxAgeDays.get()); },
            10, 10, 0 },
        { "ThreadCount", u"tarnwick.threadVisibility.maxPrimaryThreads"_s, 40,
            [](const CountingWindow::Started &s) {
                return QVariant(s.preferences.threadVisibilityMaxPrimaryThreads.get());
            },
            40, 40, 1 },
        { "SteerQueueingOff", u"tarnwick.steerQueueingEnabled"_s, false,
            [](const CountingWindow::Started &s) { return QVariant(s.preferences.isSteerQueueingEnabled.get()); },
            false, false, 0 },
        { "KimiModelWithoutKey", u"tarnwick.selectedModelID"_s, u"kimi-k3"_s,
            [](const CountingWindow::Started &s) { return QVariant(s.preferences.selectedModelID.get()); },
            u"claude-sonnet-5-5"_s, u"kimi-k3"_s, 0 },
        { "CodexModelWaitsForCodex", u"tarnwick.selectedModelID"_s, u"gpt-5.5"_s,
            [](const CountingWindow::Started &s) { return QVariant(s.preferences.selectedModelID.get()); },
            u"claude-sonnet-5-5"_s, u"gpt-5.5"_s, 0 },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        UserDefaults::remove(test.key);
        UserDefaults::setValue(test.key, test.stored);
        CountingWindow window;
        // The list reloads on a changed limit once the window has started (before the sign-in
        // check, the reload itself waits for it).
        int limitReloads = 0;
        QObject::connect(&window.features.settings, &Settings::threadVisibilityChanged, [&window, &limitReloads] {
            if (window.features.session.isStarted() && !window.state().preferences.hasLoadedModelPreferences)
                ++limitReloads;
        });
        window.startUp();
        EXPECT_EQ(test.property(window.state()), test.expected);
        EXPECT_EQ(UserDefaults::value(test.key).value_or(QVariant()).toString(), test.storedAfter.toString());
        EXPECT_EQ(limitReloads, test.sessionReloadsBeforeSignIn) << "reloads caused by the stored limits";
        UserDefaults::remove(test.key);
    }
}

TEST(StartUp, ChoosesTheEffortFromTheCliTheStoredChoiceAndTheModel)
{
    const struct {
        const char *name;
        std::optional<ClaudeEffort> cliEffort;
        std::optional<QString> storedEffort;
        QString model;
        bool kimiKey;
        ClaudeEffort expected;
    } cases[] = {
        { "NothingConfigured", std::nullopt, std::nullopt, u"claude-sonnet-5-5"_s, false, ClaudeEffort::Medium },
        { "TheCliSays", ClaudeEffort::High, std::nullopt, u"claude-sonnet-5-5"_s, false, ClaudeEffort::High },
        { "StoredWins", ClaudeEffort::High, u"low"_s, u"claude-sonnet-5-5"_s, false, ClaudeEffort::Low },
        { "StoredUnsupported", ClaudeEffort::High, u"ultra"_s, u"claude-sonnet-5-5"_s, false, ClaudeEffort::High },
        { "StoredNamesNoEffort", std::nullopt, u"HIGH"_s, u"claude-sonnet-5-5"_s, false, ClaudeEffort::Medium },
        // Kimi 3.0 offers one effort only: the stored one is no choice for it.
        { "KimiModelWithItsKey", std::nullopt, u"high"_s, u"kimi-k3"_s, true, ClaudeEffort::Max },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        UserDefaults::remove(Preferences::selectedEffort.key);
        if (test.storedEffort)
            UserDefaults::setValue(Preferences::selectedEffort.key, *test.storedEffort);
        UserDefaults::setValue(Preferences::selectedModelID.key, test.model);
        CountingWindow window;
        window.ports.scriptedClaude().effort = test.cliEffort;
        window.ports.credentials->kimiKey = test.kimiKey;
        window.startUp();
        EXPECT_EQ(window.state().preferences.selectedModelID.get(), test.model);
        EXPECT_EQ(window.state().preferences.selectedEffort.get(), test.expected);
        EXPECT_EQ(UserDefaults::value(Preferences::selectedEffort.key).value_or(QVariant()).toString(),
            rawValue(test.expected));
    }
}

// A stored Kimi K3 Modal choice comes back at start while its credentials are stored: the picker
// offers the route and the composer's model is that one from the start, also when the Claude model
// refresh that follows the sign-in check fails; without them the default model is used.
TEST(StartUp, RestoresAStoredKimiModalChoiceWhileItsCredentialsAreStored)
{
    for (const bool stored : { true, false }) {
        for (const bool discoveryFails : { false, true }) {
            SCOPED_TRACE(testing::Message() << "stored " << stored << ", discovery fails " << discoveryFails);
            UserDefaults::setValue(Preferences::selectedModelID.key, u"kimi-modal-k3"_s);
            CountingWindow window;
            window.ports.credentials->kimiModal = stored;
            if (discoveryFails)
                window.ports.scriptedClaude().discovery.authFailureMessage = u"The probe timed out."_s;
            window.startUp();
            ASSERT_TRUE(waitUntil([&] {
                return std::holds_alternative<ClaudeAuth::Authenticated>(window.state().session.authState.get());
            }));
            settleBackgroundWork();
            const QString expected = stored ? u"kimi-modal-k3"_s : defaultModelOption().id;
            EXPECT_EQ(window.state().preferences.selectedModelID.get(), expected);
            EXPECT_EQ(window.features.settings.selectedModelOption().id, expected) << "the model the composer shows";
            const QList<ClaudeModelOption> &offered = window.state().preferences.availableModels.get();
            EXPECT_EQ(std::ranges::any_of(
                          offered, [](const ClaudeModelOption &model) { return model.id == u"kimi-modal-k3"_s; }),
                stored);
        }
    }
    UserDefaults::remove(Preferences::selectedModelID.key);
}

TEST(StartUp, LoadsTheSidebarCustomizationsAndMigratesTitleOverrides)
{
    ThreadMetadataStore stored;
    stored.threads[u"generated"_s].generatedTitle = u"A generated title"_s;
    stored.threads[u"titled"_s].customTitle = u"Mine"_s;
    stored.threads[u"gauntlet"_s].isGauntletEnabled = true;
    ASSERT_TRUE(ThreadMetadataFile::save(stored));
    UserDefaults::setValue(Preferences::threadTitleOverrides.key,
        QVariantMap{ { u"generated"_s, u"Old"_s }, { u"titled"_s, u"Old"_s }, { u"plain"_s, u"  Kept title "_s },
            { u"blank"_s, u"  "_s } });
    UserDefaults::setValue(
        Preferences::folderTitleOverrides.key, QVariantMap{ { u"/p"_s, u"Project"_s }, { u"/bad"_s, 3 } });
    // A size stays a size in the settings file, not a text.
    UserDefaults::setValue(
        Preferences::userAddedFolderProjectPaths.key, QVariantList{ u"  /a/b/../c/ "_s, u"   "_s, QSize(7, 7) });
    UserDefaults::setValue(Preferences::folderOrder.key, QStringList{ u"/z"_s, u"/a"_s });

    CountingWindow window;
    window.startUp();
    SerialFileWriter::flushAll();
    const CountingWindow::Started state = window.state();

    const ThreadMetadataStore saved = ThreadMetadataFile::load();
    EXPECT_EQ(saved.threads.value(u"plain"_s).customTitle, u"Kept title"_s);
    EXPECT_EQ(saved.threads.value(u"titled"_s).customTitle, u"Mine"_s);
    EXPECT_FALSE(saved.threads.value(u"generated"_s).customTitle);
    EXPECT_FALSE(saved.threads.contains(u"blank"_s));
    EXPECT_EQ(state.metadata.gauntletEnabledContextKeys.get(), QSet<QString>{ u"thread:gauntlet"_s });
    EXPECT_EQ(UserDefaults::textMap(Preferences::threadTitleOverrides.key).keys().size(), 3)
        << "the override of a thread with a generated title is dropped, the others stay";
    EXPECT_EQ(state.sidebar.folderTitleOverrides, (QHash<QString, QString>{ { u"/p"_s, u"Project"_s } }))
        << "an entry that is not a text is left out, the others kept";
    EXPECT_EQ(state.sidebar.userAddedFolderProjectPaths, (QSet<QString>{ u"/a/c"_s, QString() }));
    EXPECT_EQ(state.sidebar.folderOrder, (QStringList{ u"/z"_s, u"/a"_s }));
}

// The window's background results hold the window only weakly: a window closed while its sign-in
// check runs drops the answer.
TEST(StartUp, AWindowClosedDuringItsChecksIgnoresTheirAnswers)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    class SlowClaude final : public ClaudeCLIPort
    {
    public:
        std::shared_future<void> gate;
        ClaudeCLIService::AuthCheckResult checkAuthentication() override
        {
            gate.wait();
            return ClaudeAuth::Authenticated{};
        }
        ClaudeCLIService::ModelDiscoveryResult discoverModels() override { return { claudeModelCatalog(), {} }; }
        std::optional<ClaudeEffort> defaultEffort() override { return std::nullopt; }
        std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override { return {}; }
    };
    auto claude = std::make_shared<SlowClaude>();
    claude->gate = released;
    TestPorts ports;
    ports.claude = claude;
    std::shared_ptr<SessionReloads> reloads;
    {
        Built<StreamFeatures> window(ports.services());
        reloads = countSessionReloads(window.session);
        window.startup.startUp();
        ASSERT_TRUE(waitUntil([&] { return ports.codex->statusChecks == 1 && BackgroundJob::running() == 1; }));
    }
    release.set_value();
    settleBackgroundWork();
    EXPECT_EQ(reloads->count, 0);
}

// At start the two CLIs' sign-in checks run side by side, and beside the keychain's read. Their
// answers count once the keychain has answered (a stored Kimi key is a route of its own); a
// signed-in Claude then opens the window at once, any other answer only once the Codex one is in, so
// a signed-out Claude opens the window on a connected Codex.
TEST(StartUp, TheSignInChecksOfBothCLIsRunSideBySide)
{
    class GatedCodex final : public CodexCLIPort
    {
    public:
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        std::atomic_bool asked = false;
        CodexConnection::Status loginStatus() override
        {
            asked = true;
            gate.wait();
            return CodexConnection::Connected{ u"/bin/codex"_s, u"Connected with ChatGPT"_s };
        }
        QList<ClaudeModelOption> loadCachedModels() override { return {}; }
        void respondToApproval(const QUuid &, const AgentApprovalRequest::RequestID &, AgentApprovalChoice) override { }
    };
    class GatedClaude final : public ClaudeCLIPort
    {
    public:
        explicit GatedClaude(ClaudeCLIService::AuthCheckResult answer)
            : answer(std::move(answer))
        { }
        ClaudeCLIService::AuthCheckResult answer;
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        std::atomic_bool asked = false;
        ClaudeCLIService::AuthCheckResult checkAuthentication() override
        {
            asked = true;
            gate.wait();
            return answer;
        }
        ClaudeCLIService::ModelDiscoveryResult discoverModels() override { return { claudeModelCatalog(), {} }; }
        std::optional<ClaudeEffort> defaultEffort() override { return std::nullopt; }
        std::expected<void, QString> openLoginInTerminal(const std::optional<QString> &) override { return {}; }
    };
    // A keychain that answers when the test lets it, with no key stored.
    class GatedKeychain final : public StoredCredentials
    {
    public:
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        bool hasKimiAPIKey() override
        {
            gate.wait();
            return StoredCredentials::hasKimiAPIKey();
        }
    };
    for (const bool signedIn : { false, true }) {
        SCOPED_TRACE(signedIn ? "Claude signed in" : "Claude signed out");
        auto codex = std::make_shared<GatedCodex>();
        auto claude = std::make_shared<GatedClaude>(signedIn
                ? ClaudeCLIService::AuthCheckResult(ClaudeAuth::Authenticated{})
                : ClaudeCLIService::AuthCheckResult(ClaudeAuth::Unauthenticated{ u"Not logged in."_s }));
        TestPorts ports;
        ports.claude = claude;
        auto keychain = std::make_shared<GatedKeychain>();
        Services services = ports.services();
        services.codex = codex;
        services.credentials = keychain;
        Built<StreamFeatures> window(services);
        const std::shared_ptr<SessionReloads> reloads = countSessionReloads(window.session);
        window.startup.startUp();
        ASSERT_TRUE(waitUntil([&] { return codex->asked && claude->asked; }))
            << "both CLIs are asked at once, while the keychain is read";

        claude->release.set_value();
        ASSERT_TRUE(waitUntil([&] { return BackgroundJob::running() == 2; })) << "the Claude check has answered";
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(std::holds_alternative<ClaudeAuth::Checking>(window.session.state().authState.get()))
            << "no answer counts before the keychain's";
        keychain->release.set_value();
        ASSERT_TRUE(waitUntil([&] { return BackgroundJob::running() == 1; })) << "the keychain has answered";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(std::holds_alternative<ClaudeAuth::Authenticated>(window.session.state().authState.get()), signedIn);
        EXPECT_EQ(reloads->count, signedIn ? 1 : 0) << "a signed-out answer waits for the Codex one";

        codex->release.set_value();
        settleBackgroundWork();
        EXPECT_TRUE(std::holds_alternative<ClaudeAuth::Authenticated>(window.session.state().authState.get()));
        EXPECT_EQ(reloads->count, 1);
        EXPECT_TRUE(reloads->statusesShown.contains(signedIn ? u"Ready"_s : u"Ready with Codex"_s));
        EXPECT_TRUE(window.session.state().isCodexConnected.get());
    }
}

TEST(StartUp, AnAccountSwitchAsksForUsageOnceTheRunningRefreshEnds)
{
    CountingWindow window;
    int usageRequests = 0;
    // A refresh the test starts runs until the test ends it; the asks of the account switch end at
    // once.
    bool holding = false;
    std::function<void()> running;
    Usage &usage = window.features.usage;
    usage.refreshUsageData = [&](bool includeCost, bool forceFresh, std::function<void()> finished) {
        if (holding) {
            running = std::move(finished);
            return;
        }
        EXPECT_FALSE(includeCost);
        EXPECT_FALSE(forceFresh);
        ++usageRequests;
        finished();
    };
    const auto startRefresh = [&] {
        holding = true;
        usage.requestRefresh(false, false);
        holding = false;
        ASSERT_TRUE(usage.state().isRefreshingUsageData.get());
    };
    const auto endRefresh = [&] { std::exchange(running, nullptr)(); };
    VirtualClock &clock = *window.ports.clock;

    startRefresh();
    window.features.startup.handleActiveAccountChanged(StartupController::AccountProvider::Codex);
    settleBackgroundWork();
    EXPECT_EQ(window.ports.codex->statusChecks, 1);
    clock.advance(1000ms);
    EXPECT_EQ(usageRequests, 0);
    endRefresh();
    clock.advance(250ms);
    EXPECT_EQ(usageRequests, 1);

    // A refresh that never ends is waited for 40 times 0.25 s: one that ends before the last look
    // is still followed by the ask, one still running then is given up on (the ask is dropped while
    // it runs, and its end later asks nothing).
    startRefresh();
    window.features.startup.handleActiveAccountChanged(StartupController::AccountProvider::Claude);
    clock.advance(9750ms);
    EXPECT_EQ(usageRequests, 1);
    endRefresh();
    clock.advance(250ms);
    EXPECT_EQ(usageRequests, 2);
    startRefresh();
    window.features.startup.handleActiveAccountChanged(StartupController::AccountProvider::Codex);
    clock.advance(10000ms);
    endRefresh();
    clock.advance(1000ms);
    EXPECT_EQ(usageRequests, 2) << "given up after 40 looks";
    settleBackgroundWork();
    EXPECT_EQ(window.ports.scriptedClaude().authChecks, 1) << "the quiet re-check of Claude";
}
