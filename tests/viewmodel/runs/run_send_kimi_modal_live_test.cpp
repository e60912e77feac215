// Sends on the hosted Kimi K3 Modal model: the window's run goes through the real codex app server,
// pointed at the application's loopback Responses bridge, which forwards to the chat-completions
// mock. The Modal credentials come from the keychain (a private Secret Service).

#include "agents/codex/kimi_modal_responses_bridge.h"
#include "live_run_support.h"
#include "platform/keychain.h"
#include "platform/kimi_credential_store.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "private_secret_service.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

using namespace Qt::StringLiterals;

namespace {

const QString tokenID = u"ak-window-token-id-5d21"_s;
const QString tokenSecret = u"as-window-token-secret-9e07"_s;

class KimiModalSendLive : public LiveRunWindow
{
protected:
    void SetUp() override
    {
        const PrivateSecretService &service = PrivateSecretService::shared();
        ASSERT_TRUE(service.isRunning()) << service.error().toStdString();
        for (const QLatin1StringView account :
            { KimiModalCredentialStore::tokenIDAccount, KimiModalCredentialStore::tokenSecretAccount })
            ASSERT_TRUE(Keychain::deletePassword(KimiCredentialStore::serviceName(), account));
        m_mockApi = MockServer::Api::ChatCompletions;
    }

    void TearDown() override
    {
        LiveRunWindow::TearDown();
        UserDefaults::remove(Preferences::kimiModalEndpointAddress.key);
    }

    // The mock takes only the credentials the test stores (when it stores any); the window's model
    // is Kimi K3 Modal.
    void startHostedWindow(QStringList mockArguments, const std::optional<QString> &storedSecret)
    {
        if (storedSecret) {
            ASSERT_TRUE(KimiModalCredentialStore::save(tokenID, *storedSecret));
        }
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/mock/credentials.json"_s,
            uR"({"key":"%1","secret":"%2"})"_s.arg(tokenID, tokenSecret).toUtf8());
        mockArguments << u"--credentials-file"_s << u"credentials.json"_s;
        ASSERT_NO_FATAL_FAILURE(startWindow(mockArguments, Credentials::Present, AgentCli::Codex));
        UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, m_mock->baseUrl());
        m_vm->sessionFeature().setKimiModalConnected(true);
        m_vm->settingsFeature().refreshAvailableModels();
        m_vm->settingsFeature().selectModel(u"kimi-modal-k3"_s);
        m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
        ASSERT_EQ(m_vm->settingsFeature().state().selectedModelID.get(), u"kimi-modal-k3"_s);
    }
};

} // namespace

TEST_F(KimiModalSendLive, TheAnswerStreamsIntoTheWindowInPieces)
{
    const QString answer = u"Hello from Kimi K3, streamed into the window in pieces."_s;
    ASSERT_NO_FATAL_FAILURE(
        startHostedWindow({ u"--text"_s, answer, u"--chunk"_s, u"8"_s, u"--delay-ms"_s, u"250"_s }, tokenSecret));
    send(u"say hello"_s);
    ASSERT_EQ(m_vm->runsFeature().state().runs.size(), 1);
    const QUuid runID = m_vm->runsFeature().state().runs.cbegin().key();

    // Part of the answer shows while the rest is still on its way.
    QString partial;
    const bool sawPart = waitUntil(
        [&] {
            const auto run = m_vm->runsFeature().state().runs.constFind(runID);
            if (run == m_vm->runsFeature().state().runs.cend())
                return true;
            const QString shown = run->activeAgentRun ? run->activeAgentRun->finalSummary : QString();
            if (!shown.isEmpty() && shown.size() < answer.size())
                partial = shown;
            return !partial.isEmpty();
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(sawPart);
    EXPECT_FALSE(partial.isEmpty()) << "the answer arrived in one piece";
    EXPECT_TRUE(answer.startsWith(partial)) << partial.toStdString();
    ASSERT_TRUE(waitForRunsToEnd());

    const QString sessionID
        = m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID;
    ASSERT_FALSE(sessionID.isEmpty()) << m_vm->sessionFeature().state().statusText.get().toStdString();
    const QList<AgentRunRecord> runs = storedRuns(sessionID);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Completed);
    EXPECT_EQ(runs[0].finalSummary, answer);
    EXPECT_EQ(runs[0].modelProvider, AIProvider::KimiModal);
    EXPECT_FALSE(m_vm->sessionFeature().state().providerAuthChallenge.get());
}

namespace {

struct CredentialCase {
    const char *name;
    std::optional<QString> storedSecret;
    QString detail; // what the challenge says
    friend void PrintTo(const CredentialCase &test, std::ostream *out) { *out << test.name; }
};

class KimiModalCredentials : public KimiModalSendLive, public testing::WithParamInterface<CredentialCase>
{
};

} // namespace

// Missing or refused credentials raise the Modal sign-in challenge, not a Codex login failure.
TEST_P(KimiModalCredentials, AskForTheModalCredentials)
{
    const CredentialCase &test = GetParam();
    ASSERT_NO_FATAL_FAILURE(startHostedWindow({ u"--text"_s, u"never shown"_s }, test.storedSecret));
    send(u"say hello"_s);
    ASSERT_TRUE(waitForRunsToEnd());

    const std::optional<ProviderAuthChallenge> &challenge = m_vm->sessionFeature().state().providerAuthChallenge.get();
    ASSERT_TRUE(challenge) << m_vm->sessionFeature().state().statusText.get().toStdString();
    EXPECT_EQ(challenge->provider, AIProvider::KimiModal);
    EXPECT_TRUE(challenge->detail.contains(test.detail)) << challenge->detail.toStdString();
    EXPECT_EQ(challenge->pendingPrompt, u"say hello"_s);
    const QList<ChatMessage> &messages = m_vm->messagesFeature().list();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().text,
        u"Kimi K3 Modal failed. Check both Modal credentials using the gear in the model selector.\n\n"_s
            + challenge->detail);
    EXPECT_FALSE(messages.last().text.contains(u"codex login"_s));
    for (const ChatMessage &message : messages) {
        EXPECT_FALSE(message.text.contains(tokenSecret));
        EXPECT_FALSE(message.text.contains(u"as-window-wrong"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(KimiModalSendLive, KimiModalCredentials,
    testing::Values(CredentialCase{ "Missing", std::nullopt,
                        u"Use the gear beside Kimi K3 Modal to add both Modal credentials."_s },
        CredentialCase{
            "Refused", u"as-window-wrong-secret-41c3"_s, u"Kimi K3 Modal rejected the saved Modal credentials."_s }),
    [](const auto &info) { return std::string(info.param.name); });
