#pragma once

#include "accounts/account_folders.h"
#include "accounts/account_login_launcher.h"
#include "accounts/account_usage_source.h"
#include "accounts/provider_account.h"
#include "platform/background_job.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <gtest/gtest.h>

// A login that opens nothing (a real one would reach the provider's sign-in page): it records the
// folders it was asked for and answers as told.
class RecordingLogins final : public AccountLoginLauncher
{
public:
    std::expected<void, QString> openLogin(
        AccountProvider provider, const std::optional<QString> &configDirectory) override
    {
        const QMutexLocker locker(&m_lock);
        m_opened.append({ provider, configDirectory });
        if (!m_succeeds)
            return std::unexpected(QStringLiteral("No terminal emulator was found. Set TERMINAL to the one you use."));
        return {};
    }

    void setSucceeds(bool succeeds)
    {
        const QMutexLocker locker(&m_lock);
        m_succeeds = succeeds;
    }

    QList<std::pair<AccountProvider, std::optional<QString>>> opened() const
    {
        const QMutexLocker locker(&m_lock);
        return m_opened;
    }

private:
    mutable QMutex m_lock;
    bool m_succeeds = true;
    QList<std::pair<AccountProvider, std::optional<QString>>> m_opened;
};

// Usage answers per configuration folder ("" for the default one), as the usage request and the
// rate-limit probe would give them; every call is recorded, and held while the test holds them.
class ScriptedUsage final : public AccountUsageSource
{
public:
    ClaudeAccountUsage claudeUsage(const std::optional<QString> &configDirectory) override
    {
        QMutexLocker locker(&m_lock);
        askedAndHeld(configDirectory, locker);
        return m_claude.value(configDirectory.value_or(QString()));
    }

    std::optional<AccountUsageReading> codexUsage(const std::optional<QString> &codexHome) override
    {
        QMutexLocker locker(&m_lock);
        askedAndHeld(codexHome, locker);
        return m_codex.value(codexHome.value_or(QString()));
    }

    void hold()
    {
        const QMutexLocker locker(&m_lock);
        m_held = true;
    }

    void release()
    {
        const QMutexLocker locker(&m_lock);
        m_held = false;
        m_released.wakeAll();
    }

    void setClaude(const std::optional<QString> &folder, ClaudeAccountUsage usage)
    {
        const QMutexLocker locker(&m_lock);
        m_claude.insert(folder.value_or(QString()), std::move(usage));
    }

    void setCodex(const std::optional<QString> &folder, std::optional<AccountUsageReading> usage)
    {
        const QMutexLocker locker(&m_lock);
        m_codex.insert(folder.value_or(QString()), std::move(usage));
    }

    QStringList asked() const
    {
        const QMutexLocker locker(&m_lock);
        return m_asked;
    }

private:
    void askedAndHeld(const std::optional<QString> &folder, QMutexLocker<QMutex> &locker)
    {
        m_asked.append(folder.value_or(QString()));
        while (m_held)
            m_released.wait(locker.mutex());
    }

    mutable QMutex m_lock;
    QWaitCondition m_released;
    bool m_held = false;
    QHash<QString, ClaudeAccountUsage> m_claude;
    QHash<QString, std::optional<AccountUsageReading>> m_codex;
    QStringList m_asked;
};

// One usage window with this much left.
inline AccountUsageReading usageLeft(double remaining, std::optional<QString> plan = std::nullopt)
{
    return { .windows = { ProviderUsageWindow{ .title = QStringLiteral("5-hour"),
                 .durationMinutes = 300,
                 .remainingFraction = remaining,
                 .resetsAt = std::nullopt,
                 .isEstimated = false } },
        .plan = std::move(plan),
        .measured = true };
}

// Waits until the background work (the store's among it) has handed over its results.
inline bool waitForAccountTasks()
{
    return waitUntil([] { return BackgroundJob::pending() == 0; });
}

inline void writeJson(const QString &path, const QJsonObject &json)
{
    TestEnvironment::writeFile(path, QJsonDocument(json).toJson());
}

// A Claude login as the CLI keeps it: its OAuth credentials file and the profile in .claude.json.
inline void writeClaudeLogin(const QString &folder, const QString &accessToken, const QString &email)
{
    writeJson(folder + QStringLiteral("/.credentials.json"),
        QJsonObject{ { QStringLiteral("claudeAiOauth"),
            QJsonObject{ { QStringLiteral("accessToken"), accessToken },
                { QStringLiteral("refreshToken"), accessToken + QStringLiteral("-refresh") },
                { QStringLiteral("expiresAt"), 4102444800000.0 },
                { QStringLiteral("scopes"),
                    QJsonArray{ QStringLiteral("user:inference"), QStringLiteral("user:profile") } },
                { QStringLiteral("subscriptionType"), QStringLiteral("max") } } } });
    const QString configPath = folder + QStringLiteral("/.claude.json");
    QJsonObject config;
    if (QFile file(configPath); file.open(QIODevice::ReadOnly))
        config = QJsonDocument::fromJson(file.readAll()).object();
    config.insert(QStringLiteral("oauthAccount"),
        QJsonObject{ { QStringLiteral("emailAddress"), email },
            { QStringLiteral("displayName"), email.section(u'@', 0, 0) },
            { QStringLiteral("organizationName"), QStringLiteral("Example Org") },
            { QStringLiteral("accountUuid"), QStringLiteral("00000000-0000-4000-8000-000000000001") } });
    writeJson(configPath, config);
}

// An ID token (unsigned) carrying these claims.
inline QString idToken(const QJsonObject &claims)
{
    const QByteArray payload = QJsonDocument(claims)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(payload) + QStringLiteral(".c2ln");
}
