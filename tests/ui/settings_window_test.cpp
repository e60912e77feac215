#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "live_run_support.h"
#include "model/ai_provider.h"
#include "platform/kimi_credential_store.h"
#include "platform/user_defaults.h"
#include "private_secret_service.h"
#include "runs/hosted_route.h"
#include "test_window.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/main_shell_state.h"
#include "wait_until.h"
#include "window_activation.h"
#include "window_driver.h"

#include <QAccessible>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Opens the settings from the shell as a user does: the pill's panel, then its settings toggle.
template <typename Driver> void openSettings(Driver &driver)
{
    ASSERT_TRUE(waitUntil(
        [&] {
            if (driver.named(u"permissionModePicker"_s))
                return true;
            if (QQuickItem *toggle = driver.named(u"notchFooter:settings"_s))
                driver.click(toggle);
            else
                driver.click(driver.named(u"notchPill"_s));
            return waitUntil([&] { return driver.named(u"permissionModePicker"_s) != nullptr; }, 1s);
        },
        30s));
}

// The settings of a window over the fixture corpus, on virtual time.
class SettingsWindow : public testing::Test, public WindowDriver
{
public:
    using WindowDriver::click;
    using WindowDriver::named;

protected:
    SettingsWindow()
        : WindowDriver(u"settings-"_s)
    { }
    ~SettingsWindow() override { closeWindow(); }

    void SetUp() override
    {
        copyCorpusToHome();
        vm.settingsFeature().setThreadVisibilityMaxAgeDays(0);
    }

    int listedThreads()
    {
        int count = 0;
        for (const ClaudeThreadFolder &folder : vm.threadsFeature().state().folders.get())
            count += int(folder.threads.size());
        return count;
    }

    // The screen at the top and scrolled to its end, at 1440x900 and at 1120x720.
    void shootSettings()
    {
        QQuickItem *screen = named(u"settingsScreen"_s);
        ASSERT_TRUE(screen);
        for (const QSize size : { QSize(1440, 900), QSize(1120, 720) }) {
            window->resize(size);
            ASSERT_TRUE(waitUntil([&] { return screen->width() == size.width(); }));
            const QString suffix = u"%1x%2"_s.arg(size.width()).arg(size.height());
            screen->setProperty("contentY", 0);
            QTest::qWait(300); // for the picture only: it decides nothing
            shot(u"screen-top-"_s + suffix);
            screen->setProperty(
                "contentY", std::max(0.0, screen->property("contentHeight").toReal() - screen->height()));
            QTest::qWait(300); // for the picture only: it decides nothing
            shot(u"screen-end-"_s + suffix);
        }
        window->resize(1440, 900);
        screen->setProperty("contentY", 0);
    }

    bool settle(const std::function<bool()> &condition) { return waitUntilAdvancing(*ports.clock, 100ms, condition); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

// A shorter age in the settings takes the threads last active before it out of the sidebar.
TEST_F(SettingsWindow, ALowerAgeDropsTheOlderThreads)
{
    // One transcript last written a month before the window's time.
    const QString old = TestEnvironment::scratchHome()
        + u"/.claude/projects/-home-dev-projects-notes/3b2b3e7c-6783-430d-a336-813fa7b06466.jsonl"_s;
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(ports.clock->now().addDays(-31), QFileDevice::FileModificationTime));
    file.close();

    ASSERT_NO_FATAL_FAILURE(open(vm, false));
    int before = 0;
    ASSERT_TRUE(settle([&] { return (before = listedThreads()) >= 6; })) << listedThreads();
    const auto listsOld = [&] {
        for (const ClaudeThreadFolder &folder : vm.threadsFeature().state().folders.get())
            for (const ClaudeThreadSummary &thread : folder.threads)
                if (thread.id == u"3b2b3e7c-6783-430d-a336-813fa7b06466"_s)
                    return true;
        return false;
    };
    ASSERT_TRUE(listsOld());

    ASSERT_NO_FATAL_FAILURE(openSettings(*this));
    shootSettings();
    QQuickItem *menu = named(u"threadAgeMenu"_s);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("text").toString(), u"All history"_s);
    click(menu);
    ASSERT_TRUE(waitUntil([&] { return named(u"menuEntry_Last 14 days"_s) != nullptr; }));
    click(named(u"menuEntry_Last 14 days"_s));
    EXPECT_EQ(vm.settings()->threadVisibilityMaxAgeDays(), 14);
    EXPECT_TRUE(settle([&] { return !listsOld() && listedThreads() == before - 1; })) << listedThreads();
}

// Logging out from the settings, once confirmed, brings the sign-in gate back.
TEST_F(SettingsWindow, LoggingOutShowsTheSignInGate)
{
    ASSERT_NO_FATAL_FAILURE(open(vm, false));
    vm.checkClaudeAuthentication();
    ASSERT_TRUE(settle([&] { return vm.session()->authState() == SessionViewModel::AuthState::Authenticated; }));
    ASSERT_NO_FATAL_FAILURE(openSettings(*this));
    QQuickItem *screen = named(u"settingsScreen"_s);
    ASSERT_TRUE(screen);
    screen->setProperty("contentY", std::max(0.0, screen->property("contentHeight").toReal() - screen->height()));
    QQuickItem *logout = named(u"claudeLogoutButton"_s);
    ASSERT_TRUE(logout);
    ASSERT_TRUE(settle([&] { return logout->isEnabled(); }));
    click(logout);
    ASSERT_TRUE(waitUntil([&] { return named(u"dialogConfirmButton"_s) != nullptr; }));
    shot(u"logout-dialog"_s);
    // The dialog takes the focus from the button behind it and is read with its question.
    EXPECT_TRUE(waitUntil([&] { return window->activeFocusItem() == named(u"dialogCancelButton"_s); }));
    QAccessibleInterface *dialog = nullptr;
    for (QQuickItem *item = named(u"dialogCancelButton"_s); item && !dialog; item = item->parentItem()) {
        if (QAccessibleInterface *read = QAccessible::queryAccessibleInterface(item);
            read && read->role() == QAccessible::Dialog)
            dialog = read;
    }
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), u"Log out of Claude?"_s);
    EXPECT_EQ(dialog->text(QAccessible::Description),
        u"This signs out your Claude CLI account and returns Corvane to the login screen."_s);
    click(named(u"dialogConfirmButton"_s));
    EXPECT_TRUE(settle([&] { return named(u"signedOutGate"_s) != nullptr; }));
    EXPECT_EQ(ports.scriptedClaude().logouts, 1);
}

// The settings of a window whose keychain is the real one, over a private Secret Service.
class KeychainSettingsWindow : public testing::Test, public WindowDriver
{
public:
    using WindowDriver::click;
    using WindowDriver::named;

protected:
    KeychainSettingsWindow()
        : WindowDriver(u"settings-keychain-"_s)
    { }
    ~KeychainSettingsWindow() override { closeWindow(); }

    static Services keychainServices(TestPorts &ports)
    {
        (void)PrivateSecretService::shared();
        Services services = ports.services();
        services.credentials = ProductionPorts::keychainCredentials();
        return services;
    }

    TestPorts ports;
    AppViewModel vm{ keychainServices(ports) };
};

// A key connected in the settings is stored in the keychain, where the hosted route finds it.
TEST_F(KeychainSettingsWindow, AConnectedKimiKeyReachesTheHostedRoute)
{
    const PrivateSecretService &service = PrivateSecretService::shared();
    ASSERT_TRUE(service.isRunning()) << service.error().toStdString();
    ASSERT_TRUE(Keychain::deletePassword(KimiCredentialStore::serviceName(), KimiCredentialStore::apiKeyAccount));
    ASSERT_NO_FATAL_FAILURE(open(vm, false));
    ASSERT_NO_FATAL_FAILURE(openSettings(*this));
    QQuickItem *screen = named(u"settingsScreen"_s);
    QQuickItem *field = named(u"kimiKeyField"_s);
    ASSERT_TRUE(screen && field);
    screen->setProperty("contentY", std::max(0.0, screen->property("contentHeight").toReal() - screen->height()));
    const QString key = u" sk-settings-key "_s;
    ASSERT_TRUE(WindowActivation::activate(window));
    click(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    for (const QChar character : key)
        QTest::keyClick(window, character.toLatin1());
    ASSERT_TRUE(waitUntil([&] { return field->property("secret").toString() == key; }));
    QQuickItem *connect = named(u"kimiConnectButton"_s);
    ASSERT_TRUE(connect && connect->isEnabled());
    click(connect);
    ASSERT_TRUE(waitUntil([&] { return vm.session()->isKimiConnected(); }, 60s));
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), std::optional(u"sk-settings-key"_s));
    std::optional<ClaudeModelOption> kimi;
    for (const ClaudeModelOption &option : vm.settingsFeature().mergedAvailableModels())
        if (providerForModelID(option.id) == AIProvider::Kimi)
            kimi = option;
    ASSERT_TRUE(kimi);
    EXPECT_EQ(HostedRoute::kimiChildEnvironment(*kimi, false).value(u"ANTHROPIC_AUTH_TOKEN"_s), u"sk-settings-key"_s);
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    QTest::qWait(200); // for the picture only: it decides nothing
    shot(u"kimi-connected"_s);

    click(named(u"kimiDisconnectButton"_s));
    EXPECT_FALSE(vm.session()->isKimiConnected());
    EXPECT_TRUE(waitUntil([&] { return !KimiCredentialStore::loadAPIKey(); }, 30s));
}

// A window whose sends run the real claude against the loopback mock, on real time.
class LiveSettings : public LiveRunWindow, public WindowDriver
{
public:
    using WindowDriver::click;
    using WindowDriver::named;

protected:
    LiveSettings()
        : WindowDriver(u"settings-live-"_s)
    { }
    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }

    // The arguments of the running claude child, once there is one.
    QStringList claudeArguments()
    {
        for (pid_t pid : children("claude")) {
            QFile file(u"/proc/%1/cmdline"_s.arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList arguments;
            for (const QByteArray &part : file.readAll().split('\0'))
                arguments.append(QString::fromUtf8(part));
            if (arguments.contains(u"--permission-mode"_s))
                return arguments;
        }
        return {};
    }
};

// The permission mode chosen in the settings is the one the next run's claude is started with.
TEST_F(LiveSettings, ThePermissionModeChosenReachesTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(
        startWindow({ u"--text"_s, QString(200, u'x'), u"--chunk"_s, u"1"_s, u"--delay-ms"_s, u"400"_s }));
    ASSERT_NO_FATAL_FAILURE(open(*m_vm, false));
    ASSERT_NO_FATAL_FAILURE(openSettings(*this));
    EXPECT_NE(m_vm->settings()->selectedPermissionMode(), u"ask"_s);
    click(named(u"segment_Ask"_s));
    EXPECT_EQ(m_vm->settings()->selectedPermissionMode(), u"ask"_s);
    EXPECT_EQ(UserDefaults::value(u"tarnwick.permissionMode"_s)->toString(), u"ask"_s);

    // Back to the chat through the same toggle, and a message sent.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (named(u"composerTextArea"_s))
                return true;
            if (QQuickItem *toggle = named(u"notchFooter:settings"_s))
                click(toggle);
            else
                click(named(u"notchPill"_s));
            return waitUntil([&] { return named(u"composerTextArea"_s) != nullptr; }, 1s);
        },
        30s));
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"Work for a while"_s));
    QStringList arguments;
    ASSERT_TRUE(waitUntil([&] { return !(arguments = claudeArguments()).isEmpty(); }, 60s));
    const qsizetype at = arguments.indexOf(u"--permission-mode"_s);
    ASSERT_GE(at, 0);
    EXPECT_EQ(arguments.value(at + 1), u"default"_s) << arguments.join(u' ').toStdString();
    m_vm->runs()->stopFromComposer();
    EXPECT_TRUE(waitForRunsToEnd());
}

} // namespace
