#include "account_store_fixture.h"
#include "cli_tool_test_support.h"
#include "item_model_tester.h"
#include "platform/background_job.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "viewmodel/accounts/cli_tool_update_view_model.h"
#include "viewmodel/accounts/provider_accounts_view_model.h"
#include "viewmodel/accounts/provider_auth_challenge_view_model.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_AccountsPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A view on the window's dark background, as the screenshots show it.
QByteArray onDarkWindow(const QByteArray &view)
{
    return "import QtQuick\nimport Corvane.Ui.Accounts\nRectangle {\n id: root\n color: \"#1e1e20\"\n"
           " required property ProviderAccountsViewModel accounts\n"
        + view + "\n}";
}

// The accounts section over a real store with two Claude accounts.
class AccountsSection : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        const ProviderAccount work = extra(AccountProvider::Claude, accountA);
        storeExtraAccounts({ work });
        // Signed in on disk, so the refresh the section asks for reads the same logins back.
        writeClaudeLogin(TestEnvironment::scratchHome() + u"/.claude"_s, u"token-home"_s, u"me@home.io"_s);
        writeClaudeLogin(folderOf(work), u"token-work"_s, u"me@work.io"_s);
        m_usage->setClaude(std::nullopt, { usageLeft(0.62, u"Max 5x"_s), false });
        m_usage->setClaude(folderOf(work), { usageLeft(0.004, u"Pro"_s), false });
        store().refreshAccounts(store().accounts(AccountProvider::Claude));
        settle();
        face = std::make_unique<ProviderAccountsViewModel>(store(), m_clock);
    }
    void TearDown() override
    {
        face.reset();
        AccountStoreTest::TearDown();
    }
    std::unique_ptr<ProviderAccountsViewModel> face;
    QmlTestLoader loader;
};

TEST_F(AccountsSection, CardsRenameRemoveAndAutoSwitch)
{
    AccountCardModel *cards = face->claude()->cards();
    ItemModelTester tester(cards);
    ASSERT_EQ(cards->rowCount(), 2);
    EXPECT_EQ(face->claude()->summary(), u"2 accounts · 1 ready"_s);
    const AccountCardModel::Row primary = cards->rows()[0];
    EXPECT_TRUE(primary.isActive);
    EXPECT_EQ(primary.capsuleText, u"In use"_s);
    EXPECT_EQ(primary.label, u"me@home.io"_s);
    EXPECT_TRUE(cards->rows()[1].isAtLimit);
    // Codex is not signed in: its active card asks for the login rather than being in use.
    ASSERT_EQ(face->codex()->cards()->rowCount(), 1);
    const AccountCardModel::Row codex = face->codex()->cards()->rows()[0];
    EXPECT_TRUE(codex.isActive);
    EXPECT_TRUE(codex.needsSignIn);
    EXPECT_EQ(codex.capsuleText, u"Sign in"_s);
    EXPECT_EQ(face->codex()->summary(), u"Not signed in"_s);

    auto section = loader.createFromData(
        onDarkWindow("ProviderAccountsSection { x: 24; y: 24; width: 900; accounts: root.accounts }"),
        { { u"accounts"_s, QVariant::fromValue(face.get()) } });
    ASSERT_TRUE(section);
    ShownItem shown(section.get(), QSize(950, 860));
    QTest::qWait(600); // for the picture only: it decides nothing
    shown.window.grabWindow().save(TestEnvironment::binaryDir() + u"/accounts_section.png"_s);

    face->claude()->rename(accountA, u"  Work  "_s);
    EXPECT_EQ(store().extraAccounts()[0].nickname, u"Work"_s);
    EXPECT_EQ(cards->rows()[1].label, u"Work"_s);
    face->claude()->rename(accountA, u"   "_s);
    EXPECT_EQ(cards->rows()[1].label, u"me@work.io"_s);

    face->claude()->choose(accountA);
    EXPECT_TRUE(cards->rows()[1].isActive);
    face->claude()->remove(accountA);
    settle();
    EXPECT_EQ(cards->rowCount(), 1);
    EXPECT_TRUE(cards->rows()[0].isActive);

    QQuickItem *toggle = section->findChild<QQuickItem *>(u"autoSwitchToggle"_s);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->property("checked").toBool());
    QMetaObject::invokeMethod(toggle, "toggle");
    QMetaObject::invokeMethod(toggle, "toggled");
    EXPECT_FALSE(store().autoSwitchEnabled());
    EXPECT_EQ(UserDefaults::value(u"tarnwick.accounts.autoSwitch"_s), QVariant(false));
}

TEST_F(AccountsSection, LimitSwitchShowsTheToastForFiveSeconds)
{
    AccountSwitchToastState *toast = face->toast();
    auto layer = loader.createFromData(
        onDarkWindow("AccountSwitchToastLayer { anchors.fill: parent; toast: root.accounts.toast }"),
        { { u"accounts"_s, QVariant::fromValue(face.get()) } });
    ASSERT_TRUE(layer);
    ShownItem shown(layer.get(), QSize(900, 300));

    store().renameProviderAccount(extra(AccountProvider::Claude, accountA), u"Personal"_s);
    store().activateAccount(extra(AccountProvider::Claude, accountA), AccountSwitchEvent::Reason::Manual);
    EXPECT_FALSE(toast->isShown()); // a manual switch is not announced
    store().activateAccount(
        ProviderAccount::primary(AccountProvider::Claude), AccountSwitchEvent::Reason::LimitReached);
    ASSERT_TRUE(toast->isShown());
    EXPECT_EQ(toast->title(), u"Switched to me@home.io"_s);
    EXPECT_EQ(toast->detail(), u"Personal ran out of Claude usage"_s);
    QTest::qWait(350); // for the picture only: it decides nothing
    shown.window.grabWindow().save(TestEnvironment::binaryDir() + u"/accounts_switch_toast.png"_s);

    m_clock.advance(AccountSwitchToastState::lifetime - std::chrono::milliseconds(1));
    EXPECT_TRUE(toast->isShown());
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(toast->isShown());
    EXPECT_FALSE(store().switchEvent());
}

TEST_F(AccountsSection, EachComponentIsMadeWithoutWarnings)
{
    ProviderAuthChallengeViewModel challenge;
    challenge.setChallenge(ProviderAuthChallenge{ QUuid::createUuid(), AIProvider::Claude,
        ProviderAuthChallenge::Origin::Send, u"Not logged in"_s, u"prompt"_s, true, u"Terminal opened."_s, {} });
    challenge.setAlternativeLabel(u"Kimi K3"_s);
    Clock &clock = m_clock;
    CLIToolUpdateService service(clock, CLIToolUpdateProbe::Context{});
    CLIToolUpdateViewModel updates(service);
    const QVariantMap inputs{ { u"accounts"_s, QVariant::fromValue(face.get()) },
        { u"deck"_s, QVariant::fromValue(face->claude()) }, { u"toast"_s, QVariant::fromValue(face->toast()) },
        { u"challenge"_s, QVariant::fromValue(&challenge) }, { u"updates"_s, QVariant::fromValue(&updates) } };
    const struct {
        const char *qml;
        QStringList inputs;
    } cases[] = {
        { "ActiveDot { color: \"orange\"; reduceMotion: false }", {} },
        { "AddAccountCard {}", { u"deck"_s } },
        { "ProviderAccountCard { accountId: \"a\"; label: \"Work\"; subtitle: \"Max\"; centreText: \"0%\"; "
          "capsuleText: \"Back 3:05 PM\"; spokenSummary: \"Work\"; emptyWindowsText: \"\"; email: \"\"; "
          "nickname: \"Work\"; windows: []; isActive: false; isPrimary: false; needsSignIn: false; isAtLimit: true }",
            { u"deck"_s } },
        { "AutoSwitchRow { width: 600 }", { u"accounts"_s } },
        { "ProviderAccountDeck { width: 800 }", { u"deck"_s } },
        { "ProviderAccountsSection { width: 800 }", { u"accounts"_s } },
        { "AccountSwitchToast {}", { u"toast"_s } },
        { "AccountSwitchToastLayer { width: 800; height: 200 }", { u"toast"_s } },
        { "ProviderAuthChallengeSheet {}", { u"challenge"_s } },
        { "CLIToolUpdatePromptStack {}", { u"updates"_s } },
        { "CLIToolUpdateCard { tool: \"codex\"; name: \"Codex\"; provider: \"codex\"; version: \"0.2.0\"; "
          "statusText: \"Timed out\"; phase: \"failed\"; isBundled: false; tooltip: \"Runs codex update\" }",
            { u"updates"_s } },
    };
    for (const auto &c : cases) {
        QVariantMap properties;
        for (const QString &name : c.inputs)
            properties.insert(name, inputs.value(name));
        auto item = loader.createFromData(QByteArray("import Corvane.Ui.Accounts\n") + c.qml, properties);
        ASSERT_TRUE(item) << c.qml;
        ShownItem shown(item.get(), QSize(900, 500));
    }
}

TEST(CLIToolUpdateViewModel, StatusTextsByPhase)
{
    using Phase = CLIToolUpdateService::Phase;
    CLIToolUpdateService::Offer offer{ CLITool::ClaudeCode, u"2.0.10"_s, u"2.0.14"_s,
        { CLIToolInstallMethod::Command{ u"/usr/bin/claude"_s, { u"update"_s }, {} } }, { Phase::Available{} } };
    EXPECT_EQ(CLIToolUpdateViewModel::statusText(offer), u"New release · you're on 2.0.10"_s);
    EXPECT_EQ(CLIToolUpdateViewModel::tooltip(offer), u"Runs /usr/bin/claude update"_s);
    offer.phase = { Phase::Updating{} };
    EXPECT_EQ(CLIToolUpdateViewModel::statusText(offer), u"Updating from 2.0.10…"_s);
    offer.phase = { Phase::Updated{ u"2.0.14"_s } };
    EXPECT_EQ(CLIToolUpdateViewModel::statusText(offer), u"Updated · new chats use it"_s);
    offer.phase = { Phase::Failed{ u"Timed out"_s } };
    EXPECT_EQ(CLIToolUpdateViewModel::statusText(offer), u"Timed out"_s);
    offer.method = { CLIToolInstallMethod::BundledInApp{ u"/Apps/ChatGPT.app"_s } };
    offer.phase = { Phase::Available{} };
    EXPECT_EQ(CLIToolUpdateViewModel::statusText(offer), u"New release · ChatGPT updates it"_s);
    EXPECT_EQ(CLIToolUpdateViewModel::tooltip(offer), u"Codex ships inside ChatGPT, which installs its updates"_s);
}

// The update cards' rows follow the service's offers: both tools offered after the first pass, a
// dismissed one leaves, and the other's failed update changes its row in place.
TEST(CLIToolUpdateViewModel, RowsFollowTheOffers)
{
    const QString bin = TestEnvironment::scratchHome() + u"/tools"_s;
    const QString claude = writeScript(bin + u"/claude"_s,
        "case \"$1\" in --version) echo '2.0.10 (Claude Code)' ;; update) echo 'no network' >&2; exit 1 ;; esac\n");
    const QString codex = writeScript(bin + u"/codex"_s, "[ \"$1\" = --version ] && echo 'codex-cli 0.1.0'\n");
    FakeRegistry registry;
    registry.setLatest(u"@anthropic-ai/claude-code"_s, u"2.0.14"_s);
    registry.setLatest(u"@openai/codex"_s, u"0.2.0"_s);
    VirtualClock clock;
    CLIToolUpdateService service(
        clock, probeContext({ { CLITool::ClaudeCode, claude }, { CLITool::Codex, codex } }, registry.address()));
    CLIToolUpdateViewModel updates(service);
    ItemModelTester tester(&updates);
    const auto tools = [&] {
        QStringList names;
        for (int row = 0; row < updates.rowCount(); ++row)
            names.append(updates.index(row).data(CLIToolUpdateViewModel::ToolRole).toString());
        return names;
    };

    QSignalSpy finished(&service, &CLIToolUpdateService::checkFinished);
    service.start();
    clock.advance(CLIToolUpdateService::firstCheckDelay);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 30s));
    ASSERT_EQ(tools().size(), 2);
    const QString first = tools().at(0), second = tools().at(1);

    updates.dismiss(second);
    EXPECT_EQ(tools(), QStringList{ first });
    QSignalSpy changed(&updates, &QAbstractItemModel::dataChanged);
    updates.update(first);
    ASSERT_TRUE(waitUntil(
        [&] { return updates.index(0).data(CLIToolUpdateViewModel::PhaseRole).toString() == u"failed"_s; }, 30s));
    EXPECT_EQ(tools(), QStringList{ first });
    EXPECT_GE(changed.count(), 2) << "updating and failed change the row in place";
    EXPECT_TRUE(waitUntil([] { return BackgroundJob::pending() == 0; }, 30s));
}

} // namespace
