#include "accounts/provider_reauthentication.h"
#include "cli_tool_test_support.h"
#include "platform/background_job.h"
#include "qt_test_printers.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The window's side: its challenge, status lines, composer and the checks it was asked for.
class FakeWindow final : public ProviderReauthentication::Window
{
public:
    std::optional<ProviderAuthChallenge> providerAuthChallenge() const override { return challenge; }
    void setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &value) override { challenge = value; }
    void clearProviderNeedsAuth(AIProvider provider) override { needingAuth.remove(provider); }
    void setStatusText(const QString &text) override { statusText = text; }
    void setAuthStatusNote(const QString &text) override { authStatusNote = text; }
    void selectModel(const QString &modelID) override { selectedModelID = modelID; }
    void verifyClaudeAuthentication() override { ++claudeVerifications; }
    void beginCodexConnectionCheck() override { ++codexChecks; }
    QString composerText() const override { return composer; }
    void setComposerText(const QString &text) override { composer = text; }

    std::optional<ProviderAuthChallenge> challenge;
    QSet<AIProvider> needingAuth;
    QString statusText, authStatusNote = u"Sign in again"_s, selectedModelID, composer;
    int claudeVerifications = 0, codexChecks = 0;
};

// The real CLI sign-in over fake executables in the test's home: a terminal emulator that records
// the argument list it was started with, and `claude` and `codex` that answer "signed in" once the
// test has written the marker file.
class ReauthenticationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString home = TestEnvironment::scratchHome();
        m_marker = home + u"/signed-in"_s;
        m_terminalLog = home + u"/terminal.args"_s;
        m_claude = writeScript(home + u"/.local/bin/claude"_s,
            ("if [ \"$1 $2\" = 'auth status' ]; then\n"
             "  if [ -e '"
                + m_marker.toUtf8()
                + "' ]; then echo '{\"loggedIn\": true}'; else echo '{\"loggedIn\": false}'; fi\n"
                  "fi\n"));
        writeScript(home + u"/.codex/bin/codex"_s,
            ("case \"$1 $2\" in\n"
             "  '--version '*) echo 'codex-cli 0.177.3' ;;\n"
             "  'login status') if [ -e '"
                + m_marker.toUtf8()
                + "' ]; then echo 'Logged in using ChatGPT'; "
                  "else echo 'Not logged in'; exit 1; fi ;;\n"
                  "esac\n"));
        // The argument list appears whole (written aside, then renamed), so a test that sees the
        // file reads all of it. The scripts quote their paths: the scratch home's name can hold a
        // space.
        const QByteArray args = m_terminalLog.toUtf8();
        const QString terminal = writeScript(home + u"/bin/fake-terminal"_s,
            "printf '%s\\n' \"$@\" > '" + args + ".part' && mv '" + args + ".part' '" + args + "'\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TERMINAL"_s, terminal);
        m_signIn = std::make_shared<AgentCliSignIn>(ClaudeCLIService::LocationContext{ home, environment });
        m_reauth = std::make_unique<ProviderReauthentication>(m_clock, m_signIn, m_window);
    }

    void TearDown() override
    {
        m_reauth.reset();
        EXPECT_TRUE(waitUntil([] { return BackgroundJob::pending() == 0; }, 30s));
    }

    void challenge(AIProvider provider, const QString &pendingPrompt)
    {
        m_window.needingAuth.insert(provider);
        m_window.challenge = ProviderAuthChallenge{ QUuid::createUuid(), provider, ProviderAuthChallenge::Origin::Send,
            u"Not logged in"_s, pendingPrompt, false, {}, {} };
    }

    // The terminal's argument list, once the login has opened.
    QStringList openLogin()
    {
        m_reauth->openProviderLoginInTerminal();
        EXPECT_TRUE(waitUntil([&] { return m_window.challenge && m_window.challenge->isAwaitingLogin; }, 30s));
        QFile log(m_terminalLog);
        EXPECT_TRUE(waitUntil([&] { return log.exists(); }, 30s));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        return QString::fromUtf8(log.readAll()).split(u'\n');
    }

    // Lets the next check of the poll run and waits for its answer.
    bool nextCheck()
    {
        QSignalSpy checked(m_reauth.get(), &ProviderReauthentication::pollChecked);
        m_clock.advance(ProviderReauthentication::pollInterval);
        EXPECT_TRUE(waitUntil([&] { return checked.count() == 1; }, 30s));
        return checked.value(0).value(1).toBool();
    }

    void signIn() { TestEnvironment::writeFile(m_marker, "yes"); }

    VirtualClock m_clock;
    FakeWindow m_window;
    QString m_marker, m_terminalLog, m_claude;
    std::shared_ptr<AgentCliSignIn> m_signIn;
    std::unique_ptr<ProviderReauthentication> m_reauth;
};

TEST_F(ReauthenticationTest, ClaudeLoginLands_FailedPromptReturnsToTheEmptyComposer)
{
    challenge(AIProvider::Claude, u"Fix the flaky test"_s);
    const QStringList arguments = openLogin();
    EXPECT_EQ(arguments.value(0), u"-e"_s);
    EXPECT_TRUE(arguments.contains(m_claude)) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(arguments.contains(u"auth"_s) && arguments.contains(u"login"_s));
    EXPECT_EQ(m_window.challenge->statusNote,
        u"Terminal opened. Finish the Claude login there — Corvane picks it up on its own."_s);
    EXPECT_TRUE(m_window.challenge->errorNote.isEmpty());

    EXPECT_FALSE(nextCheck());
    EXPECT_TRUE(m_window.challenge);
    signIn();
    EXPECT_TRUE(nextCheck());

    EXPECT_FALSE(m_window.challenge);
    EXPECT_FALSE(m_window.needingAuth.contains(AIProvider::Claude));
    EXPECT_EQ(m_window.composer, u"Fix the flaky test"_s);
    EXPECT_EQ(m_window.statusText, u"Signed back in — your message is ready to send again"_s);
    EXPECT_TRUE(m_window.authStatusNote.isEmpty());
    EXPECT_EQ(m_window.claudeVerifications, 1);
    EXPECT_EQ(m_window.codexChecks, 0);
    EXPECT_FALSE(m_reauth->isPolling());
}

TEST_F(ReauthenticationTest, CodexLoginLands_TypedTextStays)
{
    challenge(AIProvider::Codex, u"Run the migration"_s);
    m_window.composer = u"something new"_s;
    const QStringList arguments = openLogin();
    EXPECT_TRUE(arguments.contains(u"login"_s)) << arguments.join(u' ').toStdString();
    signIn();
    EXPECT_TRUE(nextCheck());
    EXPECT_FALSE(m_window.challenge);
    EXPECT_EQ(m_window.composer, u"something new"_s);
    EXPECT_EQ(m_window.statusText, u"Codex is signed in again"_s);
    EXPECT_EQ(m_window.codexChecks, 1);
    EXPECT_EQ(m_window.claudeVerifications, 0);
}

TEST_F(ReauthenticationTest, PollGivesUpAfter150Checks)
{
    challenge(AIProvider::Claude, {});
    openLogin();
    for (int check = 1; check < ProviderReauthentication::pollAttempts; ++check)
        ASSERT_FALSE(nextCheck());
    EXPECT_TRUE(m_window.challenge->isAwaitingLogin);
    EXPECT_FALSE(nextCheck());
    EXPECT_FALSE(m_window.challenge->isAwaitingLogin);
    EXPECT_TRUE(m_window.challenge->statusNote.isEmpty());
    EXPECT_EQ(m_window.challenge->errorNote, u"The login has not landed yet. Finish it in Terminal, then try again."_s);
    EXPECT_EQ(m_clock.pendingTimerCount(), 0);
}

TEST_F(ReauthenticationTest, ClosedChallengeEndsThePollUnwritten)
{
    challenge(AIProvider::Claude, u"prompt"_s);
    openLogin();
    m_reauth->dismiss();
    EXPECT_FALSE(m_window.challenge);
    signIn();
    m_clock.advance(ProviderReauthentication::pollInterval * 3);
    EXPECT_TRUE(waitUntil([] { return BackgroundJob::pending() == 0; }));
    EXPECT_TRUE(m_window.composer.isEmpty());
    EXPECT_EQ(m_window.claudeVerifications, 0);
}

TEST_F(ReauthenticationTest, KimiHasNoTerminalLogin)
{
    challenge(AIProvider::Kimi, u"prompt"_s);
    m_reauth->openProviderLoginInTerminal();
    EXPECT_EQ(BackgroundJob::pending(), 0);
    EXPECT_FALSE(m_reauth->isPolling());
    EXPECT_FALSE(m_window.challenge->isAwaitingLogin);
    // The sheet stores the key and then reports the provider usable again.
    m_reauth->handleSignedInAgain(AIProvider::Kimi);
    EXPECT_FALSE(m_window.challenge);
    EXPECT_EQ(m_window.composer, u"prompt"_s);
}

TEST_F(ReauthenticationTest, TerminalThatCannotOpenShowsItsErrorAndStartsNoPoll)
{
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, TestEnvironment::scratchHome() + u"/nothing"_s);
    environment.insert(u"HOME"_s, TestEnvironment::scratchHome());
    m_reauth = std::make_unique<ProviderReauthentication>(m_clock,
        std::make_shared<AgentCliSignIn>(
            ClaudeCLIService::LocationContext{ TestEnvironment::scratchHome(), environment }),
        m_window);
    challenge(AIProvider::Claude, {});
    m_reauth->openProviderLoginInTerminal();
    ASSERT_TRUE(waitUntil([&] { return !m_window.challenge->errorNote.isEmpty(); }));
    EXPECT_EQ(m_window.challenge->errorNote,
        u"Failed to open a terminal for the Claude login. No terminal emulator was found. Set TERMINAL to the one "
        "you use."_s);
    EXPECT_FALSE(m_window.challenge->isAwaitingLogin);
    EXPECT_FALSE(m_reauth->isPolling());
}

TEST(ProviderReauthentication, AlternativeModelSkipsTheChallengedAndTheSignedOut)
{
    const auto model = [](const QString &id) { return ClaudeModelOption{ .id = id, .label = id }; };
    const QList<ClaudeModelOption> models{ model(u"claude-sonnet-5-5"_s), model(u"kimi-k3"_s),
        model(u"gpt-6-codex"_s) };
    const auto first = [&](QSet<AIProvider> needing, AIProvider excluded) {
        const auto option = ProviderReauthentication::firstAlternativeModel(models, needing, excluded);
        return option ? option->id : QString();
    };
    const QString kimi = models[1].id, codex = models[2].id;
    ASSERT_EQ(providerForModelID(kimi), AIProvider::Kimi);
    ASSERT_EQ(providerForModelID(codex), AIProvider::Codex);
    EXPECT_EQ(first({}, AIProvider::Claude), kimi);
    EXPECT_EQ(first({ AIProvider::Kimi }, AIProvider::Claude), codex);
    EXPECT_EQ(first({ AIProvider::Kimi, AIProvider::Codex }, AIProvider::Claude), QString());
    EXPECT_EQ(first({}, AIProvider::Kimi), models[0].id);

    // Offered only to move off the challenged provider: a Codex challenge while a Claude model is
    // selected offers no switch of the Claude model.
    const auto offered = [&](AIProvider challenged, const QString &selected) {
        const auto option = ProviderReauthentication::offeredAlternativeModel(models, {}, challenged, selected);
        return option ? option->id : QString();
    };
    EXPECT_EQ(offered(AIProvider::Codex, models[0].id), QString());
    EXPECT_EQ(offered(AIProvider::Codex, codex), models[0].id);
    EXPECT_EQ(offered(AIProvider::Claude, models[0].id), kimi);

    FakeWindow window;
    VirtualClock clock;
    ProviderReauthentication reauth(clock, std::make_shared<AgentCliSignIn>(), window);
    window.challenge = ProviderAuthChallenge{ QUuid::createUuid(), AIProvider::Claude, {}, {}, {}, false, {}, {} };
    reauth.switchToAlternativeModel(models[2]);
    EXPECT_EQ(window.selectedModelID, codex);
    EXPECT_FALSE(window.challenge);
    EXPECT_EQ(window.statusText, u"Switched to "_s + codex);
}

TEST(PromptRestore, OnlyARealPromptIntoAnEmptyComposer)
{
    const QString token(QChar(0xFFFC));
    EXPECT_TRUE(PromptRestore::canRestore(u"hello"_s, QString()));
    EXPECT_TRUE(PromptRestore::canRestore(token + u" hello"_s, u" \n"_s + token));
    EXPECT_FALSE(PromptRestore::canRestore(token + u"  \n"_s + token, QString()));
    EXPECT_FALSE(PromptRestore::canRestore(u"hello"_s, u"typed"_s));
}

} // namespace
