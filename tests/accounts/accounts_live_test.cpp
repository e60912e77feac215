#include "account_store_fixture.h"
#include "agents/claude/claude_cli_location.h"
#include "agents/codex/codex_cli_location.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "runs/usage_limit_text.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The real, pinned `claude` and `codex` signed in to several accounts in a scratch home: the store
// finds who each account is from the CLIs' own files, and the account it makes active is the one
// whose login the next real run sends to the loopback mock.

namespace {

const QString limitAnswer = u"You've hit your usage limit · resets 5pm"_s;

// Every line our code logs while a test runs.
QStringList &loggedLines()
{
    static QStringList lines;
    return lines;
}
QtMessageHandler previousHandler = nullptr;

void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    loggedLines().append(message);
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

// What the mock logged of the credential: the start of its SHA-256, never the credential itself.
QString fingerprint(const QString &credential)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(credential.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

class AccountsLive : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        loggedLines().clear();
        previousHandler = qInstallMessageHandler(recordLine);
        for (const AgentCli cli : { AgentCli::Claude, AgentCli::Codex }) {
            const auto program = AgentClis::executable(cli);
            ASSERT_TRUE(program) << program.error().toStdString();
            (cli == AgentCli::Claude ? m_claude : m_codex) = *program;
        }
        m_work = home() + u"/projects/app"_s;
        QDir().mkpath(m_work);

        auto anthropic = MockServer::start(MockServer::Api::Anthropic, home() + u"/mock-anthropic"_s,
            { .scenario = u"text"_s, .arguments = { u"--text"_s, limitAnswer } });
        auto openai = MockServer::start(MockServer::Api::OpenAi, home() + u"/mock-openai"_s);
        ASSERT_TRUE(anthropic) << anthropic.error().toStdString();
        ASSERT_TRUE(openai) << openai.error().toStdString();
        m_anthropic = std::move(*anthropic);
        m_openai = std::move(*openai);

        // The application's own environment as the CLIs see it: no key of its own, so the active
        // account's login is the only one a run can send.
        const CliFolders folders = CliFolders::ofRunningTest();
        m_claudeEnvironment = CliEnvironment::claude(folders, *m_anthropic);
        m_claudeEnvironment.remove(u"ANTHROPIC_API_KEY"_s);
        m_codexEnvironment = CliEnvironment::codex(folders, *m_openai);
        m_codexEnvironment.remove(u"MOCK_API_KEY"_s);
        // The shared config.toml (every account folder links it) sends the login's key to the mock.
        QString config = CliEnvironment::codexConfig(m_openai->baseUrl(), {});
        ASSERT_TRUE(config.contains(u"env_key = \"MOCK_API_KEY\""_s));
        config.replace(u"env_key = \"MOCK_API_KEY\""_s, u"requires_openai_auth = true"_s);
        TestEnvironment::writeFile(home() + u"/.codex/config.toml"_s, config.toUtf8());
        // The default Codex login: a ChatGPT sign-in's files (the CLI cannot make one offline).
        writeJson(home() + u"/.codex/auth.json"_s,
            QJsonObject{ { u"tokens"_s,
                QJsonObject{ { u"id_token"_s,
                    idToken(QJsonObject{ { u"email"_s, u"me@example.com"_s },
                        { u"https://api.openai.com/auth"_s,
                            QJsonObject{ { u"chatgpt_plan_type"_s, u"plus"_s } } } }) } } } });

        m_claudeA = signInClaude(u"a@example.com"_s, claudeTokenA);
        m_claudeB = signInClaude(u"b@example.com"_s, claudeTokenB);
        m_codexC = signInCodex(codexKeyC);
        m_codexD = signInCodex(codexKeyD);
    }

    void TearDown() override
    {
        m_anthropic.reset();
        m_openai.reset();
        AccountStoreTest::TearDown();
        qInstallMessageHandler(previousHandler);
        expectNoTestCredentialStoredOrLogged();
    }

    QString home() const { return TestEnvironment::scratchHome(); }

    // Adds an account and plays the user at the login the store opened.
    template <typename Login> ProviderAccount signIn(AccountProvider provider, Login login)
    {
        const ProviderAccount account = store().addProviderAccount(provider);
        settle();
        EXPECT_EQ(m_logins->opened().last(), std::pair(provider, std::optional(folderOf(account))));
        login(folderOf(account));
        advance(2s);
        EXPECT_TRUE(store().identities().contains(account.id)) << "no sign-in seen for " << account.id.toStdString();
        return account;
    }

    // Claude's login needs its sign-in page, so its files are written as the CLI writes them.
    ProviderAccount signInClaude(const QString &email, const QString &token)
    {
        return signIn(AccountProvider::Claude, [&](const QString &folder) { writeClaudeLogin(folder, token, email); });
    }

    ProviderAccount signInCodex(const QString &key)
    {
        return signIn(AccountProvider::Codex, [&](const QString &folder) {
            QProcessEnvironment environment = m_codexEnvironment;
            environment.insert(u"CODEX_HOME"_s, folder);
            const CliRunResult login = CliRunner::run(
                { m_codex, { u"login"_s, u"--with-api-key"_s }, m_work, environment, key.toUtf8() + '\n' });
            ASSERT_EQ(login.exitCode, 0) << login.describe().toStdString();
        });
    }

    // A run started the way the runner starts `claude`: the application's environment with the
    // active account's folder added.
    CliRunResult runClaude(const QString &prompt)
    {
        const ClaudeCLIService::LocationContext context{ home(), m_claudeEnvironment };
        return CliRunner::run({ m_claude, { u"-p"_s, prompt }, m_work,
            ClaudeCLIService::childProcessEnvironment(m_claude, {}, context), {} });
    }

    CliRunResult runCodex(const QString &prompt)
    {
        const CodexCLIService::LocationContext context{ home(), m_codexEnvironment };
        return CliRunner::run({ m_codex, { u"exec"_s, u"--skip-git-repo-check"_s, prompt }, m_work,
            CodexCLIService::childEnvironment(m_codex, {}, context), {} });
    }

    // The credentials the mock received since `from`, as fingerprints.
    static QStringList credentialsSince(const MockServer &mock, qsizetype from)
    {
        QStringList seen;
        const QList<QJsonObject> requests = mock.requests();
        for (qsizetype i = from; i < requests.size(); ++i)
            seen.append(requests[i].value("credential_sha256"_L1).toString());
        seen.removeDuplicates();
        return seen;
    }

    // No test credential in a line we logged, in our settings, or in a file of ours under the data
    // folder; the CLIs' own login files in the account folders are theirs to keep.
    void expectNoTestCredentialStoredOrLogged() const
    {
        const QStringList secrets{ claudeTokenPrimary, claudeTokenA, claudeTokenB, codexKeyC, codexKeyD };
        for (const QString &line : std::as_const(loggedLines())) {
            for (const QString &secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << "logged: " << line.toStdString();
        }
        for (const QString &root : { home() + u"/.config"_s, AccountFolders::accountsDirectory() + u"/.."_s,
                 home() + u"/mock-anthropic"_s, home() + u"/mock-openai"_s }) {
            QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QFileInfo file(files.next());
                if (file.isSymLink() || file.fileName() == ".credentials.json"_L1 || file.fileName() == "auth.json"_L1)
                    continue;
                QFile content(file.filePath());
                ASSERT_TRUE(content.open(QIODevice::ReadOnly)) << file.filePath().toStdString();
                const QByteArray bytes = content.readAll();
                for (const QString &secret : secrets)
                    EXPECT_FALSE(bytes.contains(secret.toUtf8()))
                        << secret.toStdString() << " in " << file.filePath().toStdString();
            }
        }
    }

    static inline const QString claudeTokenPrimary = u"sk-ant-oat01-corvane-test-token-primary"_s;
    static inline const QString claudeTokenA = u"sk-ant-oat01-corvane-test-token-a"_s;
    static inline const QString claudeTokenB = u"sk-ant-oat01-corvane-test-token-b"_s;
    static inline const QString codexKeyC = u"sk-corvane-test-key-c"_s;
    static inline const QString codexKeyD = u"sk-corvane-test-key-d"_s;

    QString m_claude;
    QString m_codex;
    QString m_work;
    std::unique_ptr<MockServer> m_anthropic;
    std::unique_ptr<MockServer> m_openai;
    QProcessEnvironment m_claudeEnvironment;
    QProcessEnvironment m_codexEnvironment;
    ProviderAccount m_claudeA;
    ProviderAccount m_claudeB;
    ProviderAccount m_codexC;
    ProviderAccount m_codexD;
};

TEST_F(AccountsLive, TheActiveAccountIsTheLoginTheNextRunSends)
{
    using Identity = ProviderAccountIdentity;
    EXPECT_EQ(store().accounts(AccountProvider::Claude),
        (QList<ProviderAccount>{ ProviderAccount::primary(AccountProvider::Claude), m_claudeA, m_claudeB }));
    EXPECT_EQ(store().identities().value(m_claudeB.id), (Identity{ u"b@example.com"_s, u"b"_s, u"Example Org"_s, {} }));
    EXPECT_EQ(store().identities().value(m_codexD.id), (Identity{ {}, u"API key"_s, {}, u"API key"_s }));
    store().loadAccountIdentities();
    settle();
    EXPECT_EQ(store().identities().value(u"codex-primary"_s), (Identity{ u"me@example.com"_s, {}, {}, u"Plus"_s }));
    EXPECT_FALSE(store().identities().contains(u"claude-primary"_s));

    for (const auto &[account, credential] :
        { std::pair(m_claudeB, claudeTokenB), std::pair(m_claudeA, claudeTokenA) }) {
        store().activateAccount(account, AccountSwitchEvent::Reason::Manual);
        const qsizetype before = m_anthropic->requests().size();
        const CliRunResult run = runClaude(u"hello"_s);
        ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
        EXPECT_EQ(credentialsSince(*m_anthropic, before), QStringList{ fingerprint(credential) });
    }
    // The run's transcript went to the shared history through the account's link.
    QDirIterator shared(home() + u"/.claude/projects"_s, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(shared.hasNext());

    for (const auto &[account, credential] : { std::pair(m_codexD, codexKeyD), std::pair(m_codexC, codexKeyC) }) {
        store().activateAccount(account, AccountSwitchEvent::Reason::Manual);
        const qsizetype before = m_openai->requests().size();
        const CliRunResult run = runCodex(u"hello"_s);
        ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
        EXPECT_EQ(credentialsSince(*m_openai, before), QStringList{ fingerprint(credential) });
    }
}

TEST_F(AccountsLive, RemovingAnAccountWithItsOwnHistoryKeepsEverySession)
{
    // The account's history is a real folder the CLI wrote into (as when its link went missing).
    store().activateAccount(m_codexC, AccountSwitchEvent::Reason::Manual);
    const QString ownSessions = folderOf(m_codexC) + u"/sessions"_s;
    ASSERT_TRUE(QFile::remove(ownSessions));
    ASSERT_TRUE(QDir().mkpath(ownSessions));
    const CliRunResult run = runCodex(u"hello"_s);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    QStringList written;
    for (QDirIterator it(ownSessions, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written.append(it.next().mid(ownSessions.size()));
    ASSERT_FALSE(written.isEmpty());
    QSignalSpy removed(&store(), &ProviderAccountStore::accountFilesRemoved);

    store().removeProviderAccount(m_codexC);
    settle();

    ASSERT_EQ(removed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(folderOf(m_codexC)));
    for (const QString &file : std::as_const(written))
        EXPECT_TRUE(QFileInfo::exists(home() + u"/.codex/sessions"_s + file)) << file.toStdString();
    EXPECT_EQ(store().activeAccount(AccountProvider::Codex).id, u"codex-primary"_s);
    EXPECT_EQ(ProviderAccountEnvironment::shared().codexHome(), std::nullopt);
}

TEST_F(AccountsLive, ALimitAnswerSwitchesToTheRoomiestAccountOnlyWhenSwitchingIsOn)
{
    writeClaudeLogin(home() + u"/.claude"_s, claudeTokenPrimary, u"me@example.com"_s);
    store().activateAccount(m_claudeA, AccountSwitchEvent::Reason::Manual);
    m_usage->setClaude(std::nullopt, { usageLeft(0.2), false });
    m_usage->setClaude(folderOf(m_claudeB), { usageLeft(0.8), false });
    store().recordActiveUsage(usageLeft(0.5), false, std::nullopt);
    settle();

    // What the run orchestration does when a run ends: its answer is a usage-limit message, so it
    // asks the store to switch, and runs the message again.
    const auto runAndSwitch = [&] {
        const CliRunResult run = runClaude(u"hello"_s);
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        const QString answer = QString::fromUtf8(run.stdoutLines.join('\n'));
        EXPECT_TRUE(UsageLimitText::isUsageLimitMessage(answer)) << answer.toStdString();
        return store().switchOnLimitReached(AIProvider::Claude);
    };

    store().setAutoSwitchEnabled(false);
    EXPECT_EQ(runAndSwitch(), std::nullopt);
    EXPECT_TRUE(store().usage().value(m_claudeA.id).isExhausted());
    qsizetype before = m_anthropic->requests().size();
    runClaude(u"hello"_s);
    EXPECT_EQ(credentialsSince(*m_anthropic, before), QStringList{ fingerprint(claudeTokenA) });

    store().setAutoSwitchEnabled(true);
    EXPECT_EQ(runAndSwitch(), m_claudeB);
    EXPECT_EQ(store().switchEvent()->toLabel, u"b@example.com"_s);
    before = m_anthropic->requests().size();
    const CliRunResult retried = runClaude(u"hello"_s);
    ASSERT_EQ(retried.exitCode, 0) << retried.describe().toStdString();
    EXPECT_EQ(credentialsSince(*m_anthropic, before), QStringList{ fingerprint(claudeTokenB) });
}

} // namespace
