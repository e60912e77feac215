#include "platform/keychain.h"
#include "platform/kimi_credential_store.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "private_secret_service.h"
#include "runs/hosted_route.h"
#include "storage/thread_model_settings.h"
#include "test_environment.h"

#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A recognisable secret, so that any place it leaks to can be searched for it.
const QString apiKey = u"sk-test-7f3a9c-secret"_s;
const QString tokenID = u"tok-id-51e2"_s;
const QString tokenSecret = u"tok-secret-88d0"_s;

ClaudeModelOption option(const QString &id, qint64 contextLimit = 262144)
{
    ClaudeModelOption option;
    option.id = id;
    option.cliArgument = u"cli-"_s + id;
    option.contextLimitTokens = contextLimit;
    return option;
}

// Every message any component logs while a test runs.
QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(QString::fromUtf8(context.category ? context.category : "") + u' ' + message);
}

// Points the user defaults into the test's scratch home (QSettings keeps its folders per process).
void useScratchUserDefaults()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
}

class HostedRouteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const PrivateSecretService &service = PrivateSecretService::shared();
        ASSERT_TRUE(service.isRunning()) << service.error().toStdString();
        useScratchUserDefaults();
        for (const QLatin1StringView account : { KimiCredentialStore::apiKeyAccount,
                 KimiModalCredentialStore::tokenIDAccount, KimiModalCredentialStore::tokenSecretAccount })
            ASSERT_TRUE(Keychain::deletePassword(KimiCredentialStore::serviceName(), account));
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(captureMessage);
    }

    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        for (const QString &message : std::as_const(g_messages)) {
            for (const QString &secret : { apiKey, tokenID, tokenSecret })
                EXPECT_FALSE(message.contains(secret)) << "a secret was logged";
        }
    }

    static void store(QLatin1StringView account, const QString &value)
    {
        ASSERT_TRUE(Keychain::writePassword(KimiCredentialStore::serviceName(), account, value));
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

const QStringList fourteenVariables{
    u"ANTHROPIC_BASE_URL"_s,
    u"ANTHROPIC_AUTH_TOKEN"_s,
    u"ANTHROPIC_API_KEY"_s,
    u"CLAUDE_CODE_OAUTH_TOKEN"_s,
    u"ANTHROPIC_MODEL"_s,
    u"ANTHROPIC_DEFAULT_FABLE_MODEL"_s,
    u"ANTHROPIC_DEFAULT_OPUS_MODEL"_s,
    u"ANTHROPIC_DEFAULT_SONNET_MODEL"_s,
    u"ANTHROPIC_DEFAULT_HAIKU_MODEL"_s,
    u"CLAUDE_CODE_SUBAGENT_MODEL"_s,
    u"CLAUDE_CODE_AUTO_COMPACT_WINDOW"_s,
    u"CLAUDE_CODE_MAX_CONTEXT_TOKENS"_s,
    u"ENABLE_TOOL_SEARCH"_s,
    u"DISABLE_LOGIN_COMMAND"_s,
};

QStringList sortedKeys(const QHash<QString, QString> &environment)
{
    QStringList keys = environment.keys();
    keys.sort();
    return keys;
}

} // namespace

TEST_F(HostedRouteTest, OtherProvidersGetNoVariablesWhateverIsStored)
{
    store(KimiCredentialStore::apiKeyAccount, apiKey);
    for (const QString &id : { u"claude-sonnet-5-5"_s, u"gpt-5.5"_s, u"kimi-modal-k3"_s, u"moonshotai/Kimi-K3"_s })
        EXPECT_TRUE(HostedRoute::kimiChildEnvironment(option(id), false).isEmpty()) << id.toStdString();
}

TEST_F(HostedRouteTest, MissingKeyGivesTheFiveMarkerEntries)
{
    const QHash<QString, QString> expected{
        { u"KIMI_API_KEY_MISSING"_s, u"1"_s },
        { u"ANTHROPIC_BASE_URL"_s, u"https://api.moonshot.ai/anthropic"_s },
        { u"ANTHROPIC_AUTH_TOKEN"_s, u""_s },
        { u"ANTHROPIC_API_KEY"_s, u""_s },
        { u"CLAUDE_CODE_OAUTH_TOKEN"_s, u""_s },
    };
    EXPECT_EQ(HostedRoute::kimiChildEnvironment(option(u"kimi-k3"_s), true), expected);
    store(KimiCredentialStore::apiKeyAccount, u"  \n"_s);
    EXPECT_EQ(HostedRoute::kimiChildEnvironment(option(u"kimi-k2-7"_s), false), expected) << "a blank key is no key";
}

TEST_F(HostedRouteTest, StoredKeyGivesTheRouteVariables)
{
    store(KimiCredentialStore::apiKeyAccount, u"  "_s + apiKey + u"\n"_s);
    const QHash<QString, QString> environment = HostedRoute::kimiChildEnvironment(option(u"kimi-k2-7"_s), true);
    QStringList expectedKeys = fourteenVariables;
    expectedKeys.sort();
    EXPECT_EQ(sortedKeys(environment), expectedKeys);
    EXPECT_EQ(environment.value(u"ANTHROPIC_AUTH_TOKEN"_s), apiKey);
    EXPECT_EQ(environment.value(u"ANTHROPIC_BASE_URL"_s), u"https://api.moonshot.ai/anthropic"_s);
    for (const QString &empty : { u"ANTHROPIC_API_KEY"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s }) {
        ASSERT_TRUE(environment.contains(empty)) << "an empty value is an entry, not an omission";
        EXPECT_EQ(environment.value(empty), QString());
    }
    for (const QString &slot :
        { u"ANTHROPIC_MODEL"_s, u"ANTHROPIC_DEFAULT_FABLE_MODEL"_s, u"ANTHROPIC_DEFAULT_OPUS_MODEL"_s,
            u"ANTHROPIC_DEFAULT_SONNET_MODEL"_s, u"ANTHROPIC_DEFAULT_HAIKU_MODEL"_s, u"CLAUDE_CODE_SUBAGENT_MODEL"_s })
        EXPECT_EQ(environment.value(slot), u"cli-kimi-k2-7"_s) << slot.toStdString();
    EXPECT_EQ(environment.value(u"CLAUDE_CODE_AUTO_COMPACT_WINDOW"_s), u"262144"_s);
    EXPECT_EQ(environment.value(u"CLAUDE_CODE_MAX_CONTEXT_TOKENS"_s), u"262144"_s);
    EXPECT_EQ(environment.value(u"ENABLE_TOOL_SEARCH"_s), u"false"_s);
    EXPECT_EQ(environment.value(u"DISABLE_LOGIN_COMMAND"_s), u"1"_s);
}

TEST_F(HostedRouteTest, ThinkingIsSwitchedOffOnlyForKimiK3WithoutReasoning)
{
    store(KimiCredentialStore::apiKeyAccount, apiKey);
    struct Case {
        QString id;
        bool reasoning;
        qsizetype entries;
    };
    for (const Case &c : { Case{ u"kimi-k3"_s, false, 16 }, Case{ u"kimi-k3"_s, true, 14 },
             Case{ u"kimi-k2-7"_s, false, 14 }, Case{ u"kimi-k2-7"_s, true, 14 } }) {
        const auto environment = HostedRoute::kimiChildEnvironment(option(c.id), c.reasoning);
        EXPECT_EQ(environment.size(), c.entries) << c.id.toStdString() << " reasoning " << c.reasoning;
        if (c.entries == 16) {
            EXPECT_EQ(environment.value(u"CLAUDE_CODE_DISABLE_THINKING"_s), u"1"_s);
            EXPECT_EQ(environment.value(u"MAX_THINKING_TOKENS"_s), u"0"_s);
        }
    }
}

TEST_F(HostedRouteTest, BaseAddressHostComesFromTheSetting)
{
    struct Case {
        QVariant setting;
        QString address;
    };
    for (const Case &c : { Case{ QVariant(), u"https://api.moonshot.ai/anthropic"_s },
             Case{ u"  kimi.example.org "_s, u"https://kimi.example.org/anthropic"_s },
             Case{ u"localhost:8443"_s, u"https://localhost:8443/anthropic"_s },
             Case{ u"evil.example/x?"_s, u"https://api.moonshot.ai/anthropic"_s },
             Case{ u"user@evil.example"_s, u"https://api.moonshot.ai/anthropic"_s } }) {
        {
            QSettings settings(UserDefaults::organization, UserDefaults::application);
            if (c.setting.isValid())
                settings.setValue(Preferences::kimiBaseHost.key, c.setting);
            else
                settings.remove(Preferences::kimiBaseHost.key);
        }
        EXPECT_EQ(HostedRoute::hostedBaseAddress(), c.address) << c.setting.toString().toStdString();
    }
}

TEST_F(HostedRouteTest, ModalConfigurationNeedsBothTokens)
{
    EXPECT_EQ(HostedRoute::loadKimiModalProviderConfiguration(true), std::nullopt);
    store(KimiModalCredentialStore::tokenIDAccount, tokenID);
    EXPECT_EQ(HostedRoute::loadKimiModalProviderConfiguration(true), std::nullopt);
    store(KimiModalCredentialStore::tokenSecretAccount, u" "_s + tokenSecret + u" "_s);
    const auto configuration = HostedRoute::loadKimiModalProviderConfiguration(false);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(*configuration, (HostedRoute::KimiModalProviderConfiguration{ tokenID, tokenSecret, false }));
}

class ThreadModelSettingsTest : public testing::Test
{
protected:
    void SetUp() override { useScratchUserDefaults(); }

    static void storeData(const QByteArray &data)
    {
        QSettings settings(UserDefaults::organization, UserDefaults::application);
        settings.setValue(Preferences::threadModelSettings.key, data);
    }
};

TEST_F(ThreadModelSettingsTest, ReadsTheStoredEntries)
{
    EXPECT_TRUE(ThreadModelSettingsStore::loadThreadModelSettingsMap().isEmpty());
    storeData(R"({"t1": {"modelID": "claude-opus-4-8", "effort": "high"},
                  "": {"modelID": "gpt-5.5", "effort": "low"}})");
    EXPECT_EQ(ThreadModelSettingsStore::threadModelSettings(u"t1"_s),
        (ThreadModelSettings{ u"claude-opus-4-8"_s, u"high"_s }));
    EXPECT_EQ(ThreadModelSettingsStore::threadModelSettings(u"t2"_s), std::nullopt);
    EXPECT_EQ(ThreadModelSettingsStore::threadModelSettings(QString()), std::nullopt) << "an empty id reads nothing";
}

TEST_F(ThreadModelSettingsTest, UndecodableDataReadsAsEmptyAndABadEntryCostsOnlyItself)
{
    storeData("not json");
    EXPECT_TRUE(ThreadModelSettingsStore::loadThreadModelSettingsMap().isEmpty());

    storeData(R"({"good": {"modelID": "kimi-k3", "effort": "max"}, "bad": {"modelID": 3}, "worse": []})");
    const auto map = ThreadModelSettingsStore::loadThreadModelSettingsMap();
    EXPECT_EQ(map.keys(), QStringList{ u"good"_s });
    EXPECT_EQ(map.value(u"good"_s), (ThreadModelSettings{ u"kimi-k3"_s, u"max"_s }));
}

TEST(ThreadModelSettings, JsonFormRoundTrips)
{
    const ThreadModelSettings settings{ u"gpt-5.5"_s, u"xhigh"_s };
    EXPECT_EQ(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"effort":"xhigh","modelID":"gpt-5.5"})"));
    EXPECT_EQ(ThreadModelSettings::fromJson(settings.toJson()), settings);
}
