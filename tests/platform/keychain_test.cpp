#include "platform/keychain.h"
#include "platform/kimi_credential_store.h"
#include "private_secret_service.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KeychainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const PrivateSecretService &service = PrivateSecretService::shared();
        ASSERT_TRUE(service.isRunning()) << service.error().toStdString();
    }

    void TearDown() override
    {
        if (!PrivateSecretService::shared().isRunning())
            return;
        for (const QLatin1StringView account : { KimiCredentialStore::apiKeyAccount,
                 KimiModalCredentialStore::tokenIDAccount, KimiModalCredentialStore::tokenSecretAccount })
            EXPECT_TRUE(Keychain::deletePassword(KimiCredentialStore::serviceName(), account));
    }

    static void store(QLatin1StringView account, const QString &value)
    {
        const auto written = Keychain::writePassword(KimiCredentialStore::serviceName(), account, value);
        ASSERT_TRUE(written) << Keychain::userMessage(written.error()).toStdString();
    }
};

} // namespace

TEST_F(KeychainTest, WrittenPasswordReadsBackUntilDeleted)
{
    const QString service = u"qel.Corvane.test"_s;
    ASSERT_TRUE(Keychain::writePassword(service, u"item"_s, u"first"_s));
    ASSERT_TRUE(Keychain::writePassword(service, u"item"_s, u"second \u00e9"_s));
    EXPECT_EQ(Keychain::readPassword(service, u"item"_s), u"second \u00e9"_s);
    EXPECT_EQ(Keychain::readPassword(service, u"other"_s).error(), Keychain::KeychainError::NotFound);
    EXPECT_EQ(Keychain::readPassword(u"qel.Corvane.elsewhere"_s, u"item"_s).error(), Keychain::KeychainError::NotFound);

    ASSERT_TRUE(Keychain::deletePassword(service, u"item"_s));
    EXPECT_EQ(Keychain::readPassword(service, u"item"_s).error(), Keychain::KeychainError::NotFound);
    EXPECT_TRUE(Keychain::deletePassword(service, u"item"_s)) << "deleting a missing item succeeds";
}

// Run threads come and go; a keychain read from one must not leave later reads waiting.
TEST_F(KeychainTest, ReadsFromShortLivedThreadsKeepWorking)
{
    store(KimiCredentialStore::apiKeyAccount, u"key-1"_s);
    for (int round = 0; round < 3; ++round) {
        std::optional<QString> loaded;
        QThread *thread = QThread::create([&loaded] { loaded = KimiCredentialStore::loadAPIKey(); });
        thread->start();
        ASSERT_TRUE(thread->wait(20000));
        delete thread;
        EXPECT_EQ(loaded, u"key-1"_s) << "round " << round;
    }
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), u"key-1"_s);
}

struct StoredValueCase {
    const char *name;
    std::optional<QString> stored; // absent: no item
    std::optional<QString> loaded;
};

class CredentialStoreValues : public KeychainTest, public testing::WithParamInterface<StoredValueCase>
{
};

TEST_P(CredentialStoreValues, LoadTrimmedOrNothing)
{
    const StoredValueCase &param = GetParam();
    if (param.stored) {
        store(KimiCredentialStore::apiKeyAccount, *param.stored);
        store(KimiModalCredentialStore::tokenSecretAccount, *param.stored);
    }
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), param.loaded);
    EXPECT_EQ(KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenSecretAccount), param.loaded);
    EXPECT_EQ(KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenIDAccount), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keychain, CredentialStoreValues,
    testing::Values(StoredValueCase{ "Missing", std::nullopt, std::nullopt },
        StoredValueCase{ "Plain", u"sk-abc"_s, u"sk-abc"_s }, StoredValueCase{ "Padded", u"  sk-abc\n"_s, u"sk-abc"_s },
        StoredValueCase{ "Blank", u" \n\t"_s, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeychainTest, SavedApiKeyIsTrimmedReplacesTheOldOneAndABlankOneIsRefused)
{
    ASSERT_TRUE(KimiCredentialStore::saveAPIKey(u"  sk-first\n"_s));
    EXPECT_EQ(
        Keychain::readPassword(KimiCredentialStore::serviceName(), KimiCredentialStore::apiKeyAccount), u"sk-first"_s);
    ASSERT_TRUE(KimiCredentialStore::saveAPIKey(u"sk-second"_s));
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), u"sk-second"_s);

    const auto blank = KimiCredentialStore::saveAPIKey(u" \t\n"_s);
    ASSERT_FALSE(blank);
    EXPECT_EQ(KimiCredentialStore::userMessage(blank.error()), u"Enter a Kimi Code API key."_s);
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), u"sk-second"_s) << "a refused save changes nothing";

    KimiCredentialStore::deleteAPIKey();
    EXPECT_EQ(KimiCredentialStore::loadAPIKey(), std::nullopt);
    KimiCredentialStore::deleteAPIKey(); // nothing stored: nothing happens
}

TEST_F(KeychainTest, ModalCredentialsAreSavedTrimmedAndEmptyOnesRefused)
{
    using Kind = KimiModalCredentialStore::KimiModalCredentialError::Kind;
    ASSERT_TRUE(KimiModalCredentialStore::save(u" ak-id "_s, u"as-secret\n"_s));
    const struct {
        QString id;
        QString secret;
        Kind kind;
        QString message;
    } refused[] = {
        { u" "_s, u""_s, Kind::EmptyTokenID, u"Enter the Modal token ID."_s },
        { u""_s, u"as-other"_s, Kind::EmptyTokenID, u"Enter the Modal token ID."_s },
        { u"ak-other"_s, u"\n"_s, Kind::EmptyTokenSecret, u"Enter the Modal token secret."_s },
    };
    for (const auto &test : refused) {
        const auto saved = KimiModalCredentialStore::save(test.id, test.secret);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().kind, test.kind);
        EXPECT_EQ(KimiModalCredentialStore::userMessage(saved.error()), test.message);
    }
    EXPECT_EQ(KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenIDAccount), u"ak-id"_s);
    EXPECT_EQ(Keychain::readPassword(KimiCredentialStore::serviceName(), KimiModalCredentialStore::tokenSecretAccount),
        u"as-secret"_s);
}
