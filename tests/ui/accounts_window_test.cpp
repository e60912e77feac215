#include "account_test_support.h"
#include "accounts/account_switch_announcement.h"
#include "accounts/process_accounts.h"
#include "accounts/provider_account_store.h"
#include "accounts/tools/cli_tool_update_service.h"
#include "agents/cli/provider_account_environment.h"
#include "app/window_qml_plugins.h"
#include "cli_tool_test_support.h"
#include "edit_and_usage_fixtures.h"
#include "keyboard_walk.h"
#include "live_run_support.h"
#include "loopback_http_server.h"
#include "main_window_loader.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "usage/claude_session_usage.h"
#include "usage/claude_usage_endpoint.h"
#include "viewmodel/accounts/cli_tool_update_view_model.h"
#include "viewmodel/accounts/provider_accounts_view_model.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/services/production_ports.h"
#include "viewmodel/session/session.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/window/main_shell_state.h"
#include "virtual_clock.h"
#include "window_driver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The tree is kept whether or not a screen reader asked for it (set before the application starts;
// the bridge would turn it off otherwise), so the keyboard walk can read it.
[[maybe_unused]] const bool accessibilityAlwaysOn = [] { return qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }();

const QString tokenA = u"sk-ant-oat01-corvane-window-token-a"_s;
const QString tokenB = u"sk-ant-oat01-corvane-window-token-b"_s;
const QString tokenRelogin = u"sk-ant-oat01-corvane-window-token-relogin"_s;

// What the mock logs of a credential: the start of its SHA-256.
QString fingerprint(const QString &credential)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(credential.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The application's window with the real claude against the loopback mock, no key of its own in
// the environment (only a login of an account folder signs a run in), and the process's account
// store over the test's scratch home: logins that open nothing, usage as the test says.
class AccountsWindow : public LiveRunWindow, protected WindowDriver
{
protected:
    AccountsWindow()
        : WindowDriver(u"accounts-"_s)
    {
        m_ports.accountStore = [this] { return m_store.get(); };
    }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
        dropStore();
        m_updates.reset();
        ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt);
        ProviderAccountEnvironment::shared().setCodexHome(std::nullopt);
    }

    void startWithScript(const QJsonObject &script)
    {
        ASSERT_NO_FATAL_FAILURE(startWindowWith({ .scenario = u"script"_s, .script = script }, Credentials::Absent));
        makeStore();
    }

    void makeStore()
    {
        m_store = std::make_unique<ProviderAccountStore>(
            ProviderAccountStore::Services{ Clock::system(), m_logins, m_usage });
        ProcessAccounts::install(m_store.get(), m_updates.get());
        ASSERT_TRUE(waitForAccountTasks());
    }

    void dropStore()
    {
        ProcessAccounts::install(nullptr, nullptr);
        m_usage->release();
        m_store.reset();
        EXPECT_TRUE(waitForAccountTasks());
    }

    void openWindow()
    {
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
    }

    static QString folderOf(const ProviderAccount &account)
    {
        return AccountFolders::accountConfigDirectory(account).value_or(QString());
    }

    // Adds a Claude account the way the store does, and plays the user at its login: once the
    // account's login has been opened (its folder prepared), the CLI's files appear in the folder
    // and the store's sign-in poll finds them.
    ProviderAccount signInClaude(const QString &email, const QString &token)
    {
        const ProviderAccount account = m_store->addProviderAccount(AccountProvider::Claude);
        EXPECT_TRUE(waitUntil(
            [&] {
                return m_logins->opened().contains(
                    std::pair(AccountProvider::Claude, std::optional(folderOf(account))));
            },
            20s));
        writeClaudeLogin(folderOf(account), token, email);
        EXPECT_TRUE(waitUntil([&] { return m_store->identities().value(account.id).email == email; }, 60s))
            << "no sign-in seen for " << account.id.toStdString();
        return account;
    }

    // The credentials the mock received since request `from`.
    QStringList credentialsSince(qsizetype from) const
    {
        QStringList seen;
        const QList<QJsonObject> requests = m_mock->requests();
        for (qsizetype i = from; i < requests.size(); ++i) {
            if (const QString credential = requests[i].value("credential_sha256"_L1).toString(); !credential.isEmpty())
                seen.append(credential);
        }
        seen.removeDuplicates();
        return seen;
    }

    QString statusText() const { return m_vm->sessionFeature().state().statusText.get(); }
    QString composerText() const { return m_vm->composerController().state().text.get(); }

    void showSection(MainShellState::Section section)
    {
        auto *state = window->findChild<MainShellState *>(u"mainShellState"_s);
        ASSERT_TRUE(state);
        state->selectSection(section);
    }

    // The text of a card's label in the deck's row of cards.
    QStringList cardLabels() const
    {
        QStringList labels;
        QQuickItem *deck = named(u"claudeDeck"_s);
        if (!deck)
            return labels;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == u"accountLabel"_s && item->isVisible())
                labels.append(item->property("text").toString());
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(deck);
        return labels;
    }

    std::shared_ptr<RecordingLogins> m_logins = std::make_shared<RecordingLogins>();
    std::shared_ptr<ScriptedUsage> m_usage = std::make_shared<ScriptedUsage>();
    std::unique_ptr<ProviderAccountStore> m_store;
    // The update checks, when a test makes them: over virtual time and a loopback registry.
    VirtualClock m_updateClock;
    FakeRegistry m_registry;
    std::unique_ptr<CLIToolUpdateService> m_updates;
};

} // namespace

// The active account's run stops at its usage limit: the window switches to the account with room
// left, says so in a toast and the status line, puts the message back into the empty composer,
// and sending it again is answered through the second account's login.
TEST_F(AccountsWindow, AUsageLimitSwitchesAccountsAndTheMessageIsAnsweredAgain)
{
    const QString limit = u"You've hit your usage limit · resets 5pm"_s;
    const QJsonObject limited{ { u"error"_s,
        QJsonObject{ { u"status"_s, 429 }, { u"type"_s, u"rate_limit_error"_s }, { u"message"_s, limit } } } };
    ASSERT_NO_FATAL_FAILURE(startWithScript(
        { { u"prompts"_s,
              QJsonArray{ QJsonObject{ { u"contains"_s, u""_s }, { u"credential_sha256"_s, fingerprint(tokenA) },
                  { u"replies"_s, QJsonArray{ limited } } } } },
            { u"replies"_s, QJsonArray{ textReply(u"Answered through the second account"_s) } } }));
    const ProviderAccount first = signInClaude(u"first@example.com"_s, tokenA);
    const ProviderAccount second = signInClaude(u"second@example.com"_s, tokenB);
    m_store->activateAccount(first, AccountSwitchEvent::Reason::Manual);
    m_store->applyAccountFetch({ second, m_store->identities().value(second.id), std::nullopt, std::nullopt, false },
        usageLeft(0.8).fetchedAt(m_vm->services().clock->now()));
    if (m_store->switchEvent())
        m_store->clearAccountSwitchEvent(m_store->switchEvent()->id);
    ASSERT_NO_FATAL_FAILURE(openWindow());

    // The toast is caught as it appears: it leaves by itself after a few seconds.
    ASSERT_TRUE(parts() && parts()->accounts());
    ProviderAccountsViewModel *accounts = parts()->accounts();
    QStringList toasts;
    QObject::connect(accounts->toast(), &AccountSwitchToastState::changed, window, [&] {
        if (accounts->toast()->isShown())
            toasts.append(accounts->toast()->title() + u" / "_s + accounts->toast()->detail());
    });
    QStringList statusLines;
    QObject::connect(m_vm->session(), &SessionViewModel::statusTextChanged, window,
        [&] { statusLines.append(m_vm->session()->statusText()); });

    const QString prompt = u"Tell me about the weather"_s;
    const qsizetype before = m_mock->requests().size();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, prompt));
    ASSERT_TRUE(waitUntil([&] { return composerText() == prompt; }, 120s)) << statusText().toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(credentialsSince(before), QStringList{ fingerprint(tokenA) });
    EXPECT_EQ(m_store->activeAccount(AccountProvider::Claude), second);
    EXPECT_EQ(ProviderAccountEnvironment::shared().claudeConfigDirectory(), folderOf(second));
    EXPECT_EQ(toasts, QStringList{ u"Switched to second@example.com / first@example.com ran out of Claude usage"_s });
    EXPECT_TRUE(statusLines.contains(
        AccountSwitchAnnouncement::limitReachedStatus(AccountProvider::Claude, u"second@example.com"_s)));
    EXPECT_TRUE(statusLines.contains(AccountSwitchAnnouncement::messageRestoredStatus(u"second@example.com"_s)))
        << statusLines.join(u" | "_s).toStdString();
    shot(u"limit-switch-toast"_s);

    const qsizetype retried = m_mock->requests().size();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, QString()));
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Answered through the second account"_s); }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(credentialsSince(retried), QStringList{ fingerprint(tokenB) });
}

// Accounts added, renamed and removed in the usage section's accounts block are there, as they
// were left, when the application starts again.
TEST_F(AccountsWindow, AccountsChangedInTheSectionAreKeptAcrossARestart)
{
    ASSERT_NO_FATAL_FAILURE(startWithScript({ { u"replies"_s, QJsonArray{ textReply(u"hello"_s) } } }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(showSection(MainShellState::Section::Usage));
    ASSERT_TRUE(waitUntil([&] { return named(u"claudeDeck"_s) && named(u"addAccountButton"_s); }));

    // The add card opens the new account's login; the CLI's files landing there sign it in.
    QQuickItem *add = named(u"claudeDeck"_s)->findChild<QQuickItem *>(u"addAccountButton"_s);
    ASSERT_TRUE(add);
    click(add);
    ASSERT_TRUE(waitUntil([&] { return m_logins->opened().size() == 1; }));
    const ProviderAccount added = m_store->extraAccounts().value(0);
    ASSERT_EQ(m_logins->opened().first(), std::pair(AccountProvider::Claude, std::optional(folderOf(added))));
    writeClaudeLogin(folderOf(added), tokenA, u"kept@example.com"_s);
    ASSERT_TRUE(waitUntil([&] { return cardLabels().contains(u"kept@example.com"_s); }, 20s))
        << cardLabels().join(u", "_s).toStdString();

    // A second one, renamed; then the first is removed.
    ProviderAccountDeckViewModel *deck = parts()->accounts()->claude();
    const ProviderAccount renamed = signInClaude(u"renamed@example.com"_s, tokenB);
    deck->rename(renamed.id, u"  Work  "_s);
    deck->remove(added.id);
    ASSERT_TRUE(waitUntil([&] {
        return cardLabels() == QStringList{ u"Claude login"_s, u"Work"_s };
    })) << cardLabels().join(u", "_s).toStdString();
    shot(u"accounts-section"_s);

    // The application starts again over the same settings and folders.
    closeWindow();
    dropStore();
    ASSERT_NO_FATAL_FAILURE(makeStore());
    ASSERT_EQ(m_store->extraAccounts().size(), 1);
    EXPECT_EQ(m_store->extraAccounts().first().id, renamed.id);
    EXPECT_EQ(m_store->extraAccounts().first().nickname, u"Work"_s);
    EXPECT_FALSE(QFileInfo::exists(folderOf(added)));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(showSection(MainShellState::Section::Usage));
    EXPECT_TRUE(waitUntil([&] {
        return cardLabels() == QStringList{ u"Claude login"_s, u"Work"_s };
    })) << cardLabels().join(u", "_s).toStdString();
}

// A run refused because nobody is signed in raises the sign-in challenge; its login opens in the
// terminal (a stand-in that records what it was asked to run), the poll sees the login land, the
// challenge goes, the message is back in the empty composer and sending it is answered.
TEST_F(AccountsWindow, ASignInChallengeOpensTheLoginAndBringsTheMessageBack)
{
    ASSERT_NO_FATAL_FAILURE(
        startWithScript({ { u"replies"_s, QJsonArray{ textReply(u"Signed in and answered"_s) } } }));
    const QString launched = TestEnvironment::scratchHome() + u"/terminal-arguments.txt"_s;
    // The argument list appears whole (written aside, then renamed), so the test that sees the file
    // reads all of it.
    const QString terminal = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/bin/fake-terminal"_s,
        u"#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n"_s.arg(launched).toUtf8());
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment terminalVariable;
    terminalVariable.insert(u"TERMINAL"_s, terminal);
    const ScopedEnvironment terminalEnvironment(terminalVariable);
    ASSERT_NO_FATAL_FAILURE(openWindow());

    // What the status line said, for a failure's message.
    QStringList statusLines;
    QObject::connect(m_vm->session(), &SessionViewModel::statusTextChanged, window,
        [&] { statusLines.append(m_vm->session()->statusText()); });
    const QString prompt = u"Summarise the notes"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, prompt));
    ASSERT_TRUE(waitUntil([&] { return named(u"providerAuthChallengeSheet"_s); }, 120s)) << statusText().toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    shot(u"sign-in-challenge"_s);
    const auto challenge = m_vm->sessionFeature().state().providerAuthChallenge.get();
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->pendingPrompt, prompt);

    click(named(u"primaryButton"_s));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(launched); }, 20s));
    QFile arguments(launched);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QString recorded = QString::fromUtf8(arguments.readAll());
    EXPECT_TRUE(recorded.startsWith(u"-e\n"_s)) << recorded.toStdString();
    EXPECT_TRUE(recorded.contains(u"\nauth\nlogin"_s)) << recorded.toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_vm->sessionFeature().state().providerAuthChallenge.get()->isAwaitingLogin; }));
    shot(u"sign-in-awaiting"_s);

    // The login lands where the CLI keeps it; the poll finds it.
    writeClaudeLogin(qEnvironmentVariable("CLAUDE_CONFIG_DIR"), tokenRelogin, u"back@example.com"_s);
    ASSERT_TRUE(waitUntil([&] { return !m_vm->sessionFeature().state().providerAuthChallenge.get(); }, 30s));
    EXPECT_FALSE(named(u"providerAuthChallengeSheet"_s));
    EXPECT_TRUE(waitUntil([&] { return composerText() == prompt; }));

    const qsizetype before = m_mock->requests().size();
    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, QString()));
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Signed in and answered"_s); }, 120s))
        << statusLines.join(u" | "_s).toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(credentialsSince(before), QStringList{ fingerprint(tokenRelogin) });
}

// The CLI says nobody is signed in while its account file still names the account (as it does
// after a logout or an expired login): the window opens on the sign-in gate, not on a shell whose
// every run would be refused. A real login then passes the check.
TEST_F(AccountsWindow, ASignedOutCliShowsTheGateThoughItsAccountFileNamesAnAccount)
{
    ASSERT_NO_FATAL_FAILURE(startWindowWith({}, Credentials::Absent));
    const QString configFolder = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    // The account file the check reads: in the home folder of the CLI's environment.
    writeJson(qEnvironmentVariable("HOME") + u"/.claude.json"_s,
        QJsonObject{ { u"oauthAccount"_s,
            QJsonObject{ { u"accountUuid"_s, u"0b5e"_s }, { u"emailAddress"_s, u"gone@example.com"_s } } } });
    // A window whose sign-in check asks the real claude, as the application's does.
    m_ports.claude = ProductionPorts::claudeCLI(&ClaudeCLIService::LocationContext::current);
    Services services = m_ports.services();
    services.clock = &Clock::system();
    m_vm = std::make_unique<AppViewModel>(services);
    UserDefaults::setValue(Preferences::chatSidebarDocked.key, true);
    object = createMainWindow(loader, *m_vm);
    ASSERT_TRUE(object);
    window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_TRUE(window);
    window->resize(1120, 720);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    ASSERT_TRUE(waitUntil([&] { return named(u"signedOutGate"_s); }, 120s)) << statusText().toStdString();
    EXPECT_FALSE(named(u"mainShell"_s));
    EXPECT_TRUE(std::holds_alternative<ClaudeAuth::Unauthenticated>(m_vm->sessionFeature().state().authState.get()));
    EXPECT_TRUE(m_vm->sessionFeature().state().providersNeedingAuth.get().contains(AIProvider::Claude));
    shot(u"signed-out-gate"_s);

    // The login lands where the CLI keeps it.
    writeClaudeLogin(configFolder, tokenRelogin, u"back@example.com"_s);
    m_vm->checkClaudeAuthentication();
    EXPECT_TRUE(waitUntil([&] { return named(u"mainShell"_s); }, 120s)) << statusText().toStdString();
}

// A claude older than the registry's latest release brings its update card into the window's
// top-trailing corner once the start delay has passed; updating it runs the CLI's own update and
// says "updated" when the version shows the new release.
TEST_F(AccountsWindow, TheUpdateCardOfAnOlderCliAppearsInTheCornerAndUpdatesIt)
{
    ASSERT_NO_FATAL_FAILURE(startWindowWith({}, Credentials::Absent));
    const QString bin = TestEnvironment::scratchHome() + u"/tools"_s;
    const QString versionFile = bin + u"/claude.version"_s;
    TestEnvironment::writeFile(versionFile, "2.0.10\n");
    const QString claude = writeScript(bin + u"/claude"_s,
        "V='" + versionFile.toUtf8()
            + "'\ncase \"$1\" in\n"
              "  --version) echo \"$(cat \"$V\") (Claude Code)\" ;;\n"
              "  update) echo 2.0.14 > \"$V\"; echo 'Updated to 2.0.14' ;;\n"
              "esac\n");
    m_registry.setLatest(u"@anthropic-ai/claude-code"_s, u"2.0.14"_s);
    m_updates = std::make_unique<CLIToolUpdateService>(
        m_updateClock, probeContext({ { CLITool::ClaudeCode, claude } }, m_registry.address()));
    ASSERT_NO_FATAL_FAILURE(makeStore());
    ASSERT_NO_FATAL_FAILURE(openWindow());

    EXPECT_FALSE(named(u"updateButton"_s));
    QSignalSpy checked(m_updates.get(), &CLIToolUpdateService::checkFinished);
    m_updateClock.advance(CLIToolUpdateService::firstCheckDelay);
    ASSERT_TRUE(waitUntil([&] { return checked.count() == 1; }, 30s));
    ASSERT_TRUE(waitUntil([&] { return named(u"updateButton"_s); }));
    QQuickItem *shownVersion = named(u"updateVersion"_s);
    ASSERT_TRUE(shownVersion);
    EXPECT_EQ(shownVersion->property("text").toString(), u"2.0.14"_s);
    EXPECT_FALSE(shownVersion->property("truncated").toBool());
    // The name and the status line are read whole too: the card grows past 340 where the font asks.
    for (const QString &name : { u"updateTitle"_s, u"updateStatus"_s }) {
        QQuickItem *text = named(name);
        ASSERT_TRUE(text) << name.toStdString();
        EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    }
    QQuickItem *stack = named(u"cliToolUpdates"_s);
    ASSERT_TRUE(stack);
    const QRectF corner = stack->mapRectToScene(QRectF(0, 0, stack->width(), stack->height()));
    EXPECT_EQ(window->width() - corner.right(), 14);
    shot(u"update-card"_s);

    click(named(u"updateButton"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            const CLIToolUpdateService::Offer *offer = m_updates->offer(CLITool::ClaudeCode);
            return offer
                && offer->phase == CLIToolUpdateService::Phase{ CLIToolUpdateService::Phase::Updated{ u"2.0.14"_s } };
        },
        30s));
    QFile version(versionFile);
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), "2.0.14\n");
    shot(u"update-card-updated"_s);
}

// The update card covers no control: not the chat's changes toggle in the corner, not the open diff
// panel's header and reload button, and it is absent while the deck is up. At the smallest window
// its title shows the whole version on one line, and a failed update's error takes the card's
// width.
TEST_F(AccountsWindow, TheUpdateCardCoversNothingAndShowsItsErrorAcrossTheCard)
{
    ASSERT_NO_FATAL_FAILURE(startWindowWith({}, Credentials::Absent));
    const QString bin = TestEnvironment::scratchHome() + u"/tools"_s;
    const QString claude = writeScript(bin + u"/claude"_s,
        "case \"$1\" in\n"
        "  --version) echo '2.0.10 (Claude Code)' ;;\n"
        "  update) echo 'npm error code EACCES: permission denied, rename "
        "/usr/lib/node_modules/@anthropic-ai/claude-code to /usr/lib/node_modules/@anthropic-ai/.claude-code-x1: "
        "run the update as the owner of the folder' >&2; exit 1 ;;\n"
        "esac\n");
    m_registry.setLatest(u"@anthropic-ai/claude-code"_s, u"2.10.140"_s);
    m_updates = std::make_unique<CLIToolUpdateService>(
        m_updateClock, probeContext({ { CLITool::ClaudeCode, claude } }, m_registry.address()));
    ASSERT_NO_FATAL_FAILURE(makeStore());
    ASSERT_NO_FATAL_FAILURE(openWindow());
    window->resize(1120, 720);
    QSignalSpy checked(m_updates.get(), &CLIToolUpdateService::checkFinished);
    m_updateClock.advance(CLIToolUpdateService::firstCheckDelay);
    ASSERT_TRUE(waitUntil([&] { return checked.count() == 1; }, 30s));
    ASSERT_TRUE(waitUntil([&] { return named(u"updateButton"_s); }));
    QQuickItem *stack = named(u"cliToolUpdates"_s);
    ASSERT_TRUE(stack);
    const auto sceneRect = [](QQuickItem *item) {
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    const auto expectUncovered = [&](const QString &name) {
        QQuickItem *control = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (control = named(name)) && control->width() > 0; })) << name.toStdString();
        EXPECT_FALSE(sceneRect(stack).intersects(sceneRect(control))) << name.toStdString() << " under the card";
    };
    QQuickItem *version = named(u"updateVersion"_s);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->property("text").toString(), u"2.10.140"_s);
    EXPECT_FALSE(version->property("truncated").toBool());
    EXPECT_EQ(version->property("lineCount").toInt(), 1);
    ASSERT_NO_FATAL_FAILURE(expectUncovered(u"diffPanelToggle"_s));

    auto *state = window->findChild<MainShellState *>(u"mainShellState"_s);
    ASSERT_TRUE(state);
    state->toggleDiffPanel();
    ASSERT_TRUE(waitUntil([&] { return named(u"diffPanelView"_s); }));
    ASSERT_TRUE(centreWhenStill(u"diffPanel"_s)) << "the panel has slid in";
    ASSERT_NO_FATAL_FAILURE(expectUncovered(u"diffPanel"_s));
    ASSERT_NO_FATAL_FAILURE(expectUncovered(u"diffPanelToggle"_s));
    shot(u"update-card-diff-panel"_s);
    state->toggleDiffPanel();

    ASSERT_TRUE(parts());
    ShellChatsViewModel *chats = parts()->chats();
    chats->openDeck();
    ASSERT_TRUE(waitUntil([&] { return named(u"chatDeckOverview"_s); }));
    EXPECT_FALSE(stack->isVisible()) << "absent while the deck is up";
    // Without chats there is no hero card to open on: the deck opens after its fallback delay. The
    // picture waits until the deck's rows have entered in full.
    ASSERT_TRUE(waitUntil([&] { return chats->isDeckOpen(); }));
    const auto fullyShown = [&](const QString &name) {
        QQuickItem *item = named(name);
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() < 1)
                return false;
        }
        return item != nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return fullyShown(u"deckNewChatButton"_s) && fullyShown(u"deckAddFolderButton"_s); }));
    shot(u"update-card-deck"_s);
    chats->closeDeck();
    ASSERT_TRUE(waitUntil([&] { return !chats->isDeckMounted(); }, 20s));
    EXPECT_TRUE(stack->isVisible());

    click(named(u"updateButton"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            const CLIToolUpdateService::Offer *offer = m_updates->offer(CLITool::ClaudeCode);
            return offer && std::holds_alternative<CLIToolUpdateService::Phase::Failed>(offer->phase.value);
        },
        30s));
    QQuickItem *error = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (error = named(u"updateError"_s)) && error->height() > 0; }));
    EXPECT_TRUE(error->property("text").toString().contains(u"EACCES"_s));
    EXPECT_FALSE(error->property("truncated").toBool()) << "the whole error shows";
    EXPECT_GE(error->width(), stack->width() - 24) << "across the card";
    shot(u"update-card-failed"_s);
}

// The window's usage refresh files what it measured under the active accounts; an estimate made
// from the local logs is never filed.
TEST_F(AccountsWindow, AUsageRefreshFilesTheActiveAccountsFigures)
{
    ASSERT_NO_FATAL_FAILURE(startWithScript({ { u"replies"_s, QJsonArray{ textReply(u"hello"_s) } } }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The usage endpoint of the active Claude login, unavailable at first: the refresh then
    // estimates the session from the logs.
    int status = 503;
    LoopbackHttpServer endpoint([&](const QByteArray &) {
        return LoopbackHttpServer::Reply{ status, status == 200 ? R"({"five_hour":{"utilization":40}})" : "{}" };
    });
    UserDefaults::setValue(Preferences::claudeUsageBaseAddress.key, endpoint.address());
    TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/.credentials.json"_s,
        R"({"claudeAiOauth":{"accessToken":"usage-token","subscriptionType":"max"}})");
    writeRecentUsageLog(m_vm->services().clock->now());
    CodexRateLimitUsage limits;
    limits.primary = CodexRateLimitWindow{ 25, 300, m_vm->services().clock->now().addSecs(600) };
    m_vm->usageFeature().readCodexRateLimits = [limits] { return std::optional(limits); };
    const UsageState &usage = m_vm->usageFeature().state();
    const QString claudeID = m_store->activeAccount(AccountProvider::Claude).id;
    const QString codexID = m_store->activeAccount(AccountProvider::Codex).id;

    m_vm->usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(waitUntil([&] { return m_store->usage().contains(codexID); }));
    ASSERT_TRUE(waitUntil([&] { return !usage.isRefreshingUsageData.get(); }));
    ASSERT_TRUE(usage.claudeSessionUsage.get()) << "the logs' estimate";
    EXPECT_FALSE(usage.claudeSessionUsage.get()->sessionPercentUsed);
    EXPECT_FALSE(m_store->usage().contains(claudeID)) << "an estimate is not the account's usage";

    status = 200;
    m_vm->usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(waitUntil([&] { return m_store->usage().contains(claudeID); }));
    EXPECT_EQ(usage.claudeSessionUsage.get().value_or(ClaudeSessionUsage()).sessionPercentUsed, 40);
    EXPECT_EQ(m_store->usage().value(claudeID).plan, u"Max 5x"_s) << "the plan of the login's credentials";
    EXPECT_TRUE(waitForAccountTasks());
}

// Each account's figures are its own: after a switch to a Codex account whose limits cannot be
// read, the figures still on show (the previous account's) are not filed under it, and the
// previous account keeps its own.
TEST_F(AccountsWindow, FiguresAreFiledOnlyUnderTheAccountTheyWereReadThrough)
{
    ASSERT_NO_FATAL_FAILURE(startWithScript({ { u"replies"_s, QJsonArray{ textReply(u"hello"_s) } } }));
    ASSERT_NO_FATAL_FAILURE(openWindow());
    QMutex lock;
    std::optional<CodexRateLimitUsage> next;
    m_vm->usageFeature().readCodexRateLimits = [&] {
        const QMutexLocker locker(&lock);
        return next;
    };
    const auto setNext = [&](std::optional<CodexRateLimitUsage> limits) {
        const QMutexLocker locker(&lock);
        next = std::move(limits);
    };
    const auto refreshed = [&] {
        return waitUntil(
            [&] { return !m_vm->usageFeature().state().isRefreshingUsageData.get() && BackgroundJob::pending() == 0; });
    };
    CodexRateLimitUsage primaryLimits;
    primaryLimits.primary = CodexRateLimitWindow{ 25, 300, m_vm->services().clock->now().addSecs(600) };
    setNext(primaryLimits);
    const ProviderAccount primary = m_store->activeAccount(AccountProvider::Codex);
    m_vm->usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(waitUntil([&] { return m_store->usage().contains(primary.id); }));
    ASSERT_TRUE(refreshed());

    // A second Codex login, made active; its limits cannot be read.
    const ProviderAccount second = m_store->addProviderAccount(AccountProvider::Codex);
    ASSERT_TRUE(waitUntil(
        [&] { return m_logins->opened().contains(std::pair(AccountProvider::Codex, std::optional(folderOf(second)))); },
        20s));
    writeJson(folderOf(second) + u"/auth.json"_s, QJsonObject{ { u"OPENAI_API_KEY"_s, u"sk-second"_s } });
    ASSERT_TRUE(waitUntil([&] { return m_store->identities().contains(second.id); }, 60s));
    ASSERT_TRUE(waitForAccountTasks());
    setNext(std::nullopt);
    m_store->activateAccount(second, AccountSwitchEvent::Reason::Manual);
    ASSERT_TRUE(waitUntil([&] { return m_vm->usageFeature().state().isRefreshingUsageData.get(); }, 20s));
    ASSERT_TRUE(refreshed());
    ASSERT_TRUE(waitForAccountTasks());
    EXPECT_TRUE(m_vm->usageFeature().state().codexRateLimitUsage.get()) << "the figures on show stay";
    EXPECT_FALSE(m_store->usage().contains(second.id)) << "nothing is filed for an account not read";
    ASSERT_TRUE(m_store->usage().contains(primary.id));
    EXPECT_DOUBLE_EQ(m_store->usage().value(primary.id).windows.first().remainingFraction, 0.75);
}

// The sheet of a provider that must sign in again holds the keyboard while it is open, at both
// sizes: Tab goes round its own controls only (each reached, shown whole, with the focus ring), not
// those behind it, and the keyboard goes back to the composer when the sheet goes.
TEST_F(AccountsWindow, TheSignInSheetHoldsTheKeyboardWhileItIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(startWithScript({ { u"replies"_s, QJsonArray{ textReply(u"Answered"_s) } } }));
    // The window's controls are made with their places in the accessibility tree.
    QAccessible::setActive(true);
    ASSERT_NO_FATAL_FAILURE(openWindow());
    for (const QSize size : { QSize(1120, 720), QSize(1440, 900) }) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        QQuickItem *composer = named(u"composerTextArea"_s);
        ASSERT_TRUE(composer);
        composer->forceActiveFocus();
        m_vm->authController().presentProviderAuthChallenge(AIProvider::Codex, ProviderAuthChallenge::Origin::Send,
            u"Codex CLI is installed but not signed in."_s, u"Summarise the notes"_s);
        ASSERT_TRUE(waitUntil([&] { return centreWhenStill(u"providerAuthChallengeSheet"_s).has_value(); }, 20s));
        QQuickItem *layer = named(u"providerAuthChallenge"_s);
        ASSERT_TRUE(layer);
        QStringList faults;
        KeyboardWalk::Walker walker(window);
        const QList<QQuickItem *> reached = walker.goRound(faults);
        for (QQuickItem *item : reached) {
            if (!layer->isAncestorOf(item))
                faults.append(u"Tab left the sheet for "_s + KeyboardWalk::Walker::describe(item));
        }
        const QStringList missing = walker.unreached(reached, layer);
        shot(u"sign-in-sheet-tab-%1x%2"_s.arg(size.width()).arg(size.height()));
        EXPECT_GE(reached.size(), 2) << "Not now and the login";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(missing.isEmpty()) << "not reached by Tab:\n" << missing.join(u'\n').toStdString();

        m_vm->authController().dismissProviderAuthChallenge();
        ASSERT_TRUE(waitUntil([&] { return !named(u"providerAuthChallengeSheet"_s); }));
        EXPECT_TRUE(waitUntil([&] { return window->activeFocusItem() == named(u"composerTextArea"_s); }))
            << "the keyboard is back in the composer";
    }
}

// The sign-in gate is walked by Tab from its first frame, at both sizes: its login, its key field
// and Connect are each reached, shown whole, with the focus ring.
TEST_F(AccountsWindow, TheSignInGateIsWalkedByTabAtBothSizes)
{
    ASSERT_NO_FATAL_FAILURE(startWindowWith({}, Credentials::Absent));
    QAccessible::setActive(true);
    // A window whose sign-in check asks the real claude, signed out, as the application's does.
    m_ports.claude = ProductionPorts::claudeCLI(&ClaudeCLIService::LocationContext::current);
    Services services = m_ports.services();
    services.clock = &Clock::system();
    m_vm = std::make_unique<AppViewModel>(services);
    object = createMainWindow(loader, *m_vm);
    ASSERT_TRUE(object);
    window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_TRUE(window);
    window->resize(1120, 720);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntil([&] { return centreWhenStill(u"kimiConnectButton"_s).has_value(); }, 120s))
        << statusText().toStdString();
    for (const QSize size : { QSize(1120, 720), QSize(1440, 900) }) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size && centreWhenStill(u"kimiConnectButton"_s); }));
        QStringList faults;
        KeyboardWalk::Walker walker(window);
        const QList<QQuickItem *> reached = walker.goRound(faults);
        const QStringList missing = walker.unreached(reached);
        shot(u"sign-in-gate-tab-%1x%2"_s.arg(size.width()).arg(size.height()));
        QStringList names;
        for (QQuickItem *item : reached)
            names.append(item->objectName());
        for (const QString &name : { u"openClaudeLoginButton"_s, u"kimiKeyField"_s })
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in " << names.join(u", "_s).toStdString();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(missing.isEmpty()) << "not reached by Tab:\n" << missing.join(u'\n').toStdString();
    }
}
