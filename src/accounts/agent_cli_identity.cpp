#include "accounts/agent_cli_identity.h"

#include "accounts/account_folders.h"
#include "accounts/detail/folder_entries.h"
#include "agents/claude/claude_auth.h"
#include "json/json_access.h"
#include "platform/regular_file.h"
#include "platform/store_file.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace AgentCliIdentity {

namespace {

std::optional<QJsonObject> readJsonObject(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    return JsonAccess::parseObject(file.readAll());
}

// Each word's first letter upper case and the rest lower case; words are split at white space.
QString capitalisedWords(const QString &text)
{
    QString result = text.toLower();
    bool atWordStart = true;
    for (QChar &character : result) {
        if (character.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            character = character.toUpper();
            atWordStart = false;
        }
    }
    return result;
}

} // namespace

QString claudeCredentialsPath(const std::optional<QString> &configDirectory)
{
    return configDirectory.value_or(AccountFolders::defaultConfigDirectory(AccountProvider::Claude))
        + u"/.credentials.json"_s;
}

bool hasClaudeCredentials(const std::optional<QString> &configDirectory)
{
    const QString path = claudeCredentialsPath(configDirectory);
    return RegularFile::isRegular(path) && QFileInfo(path).size() > 0;
}

void seedClaudeConfigFile(const QString &accountFolder)
{
    const QString target = accountFolder + u"/.claude.json"_s;
    if (FolderEntries::typeOf(target) != FolderEntries::Type::Missing)
        return;
    QJsonObject content{ { u"hasCompletedOnboarding"_s, true } };
    if (const auto user = readJsonObject(AccountFolders::claudeConfigFilePath(std::nullopt))) {
        for (const QLatin1StringView key : { "mcpServers"_L1, "projects"_L1, "theme"_L1, "hasCompletedOnboarding"_L1,
                 "lastOnboardingVersion"_L1, "installMethod"_L1, "autoUpdates"_L1 }) {
            if (user->contains(key))
                content.insert(key, user->value(key));
        }
    }
    // The carried settings may name secrets (an MCP server's environment), like the CLI's own file.
    // Written whole and private, or not at all (a full disk leaves no empty file for the CLI).
    (void)StoreFile::write(target, QJsonDocument(content).toJson(QJsonDocument::Indented));
}

std::optional<ProviderAccountIdentity> readClaudeIdentity(const std::optional<QString> &configDirectory)
{
    if (const auto config = readJsonObject(AccountFolders::claudeConfigFilePath(configDirectory))) {
        if (const auto account = JsonAccess::object(*config, "oauthAccount"_L1)) {
            if (auto email = JsonAccess::trimmedString(*account, "emailAddress"_L1)) {
                auto displayName = JsonAccess::trimmedString(*account, "displayName"_L1);
                if (!displayName)
                    displayName = JsonAccess::trimmedString(*account, "fullName"_L1);
                return ProviderAccountIdentity{ .email = std::move(email),
                    .displayName = std::move(displayName),
                    .organization = JsonAccess::trimmedString(*account, "organizationName"_L1),
                    .plan = std::nullopt };
            }
        }
    }
    if (hasClaudeCredentials(configDirectory))
        return ProviderAccountIdentity{ std::nullopt, u"Claude account"_s, std::nullopt, std::nullopt };
    // A key or token in the application's environment signs the default configuration's CLI in, as
    // the sign-in check counts it; the value is not read.
    if (!configDirectory && ClaudeCLIService::hasCredentialEnvironment(QProcessEnvironment::systemEnvironment()))
        return ProviderAccountIdentity{ std::nullopt, u"API key"_s, std::nullopt, u"API key"_s };
    return std::nullopt;
}

std::optional<ProviderAccountIdentity> readCodexIdentity(const std::optional<QString> &codexHome)
{
    const auto auth = readJsonObject(
        codexHome.value_or(AccountFolders::defaultConfigDirectory(AccountProvider::Codex)) + u"/auth.json"_s);
    if (!auth)
        return std::nullopt;
    if (const auto tokens = JsonAccess::object(*auth, "tokens"_L1)) {
        if (const auto idToken = JsonAccess::string(*tokens, "id_token"_L1)) {
            if (const auto claims = tokenClaims(*idToken)) {
                std::optional<QString> plan;
                if (const auto authClaims = JsonAccess::object(*claims, codexAuthClaimsKey))
                    plan = JsonAccess::trimmedString(*authClaims, "chatgpt_plan_type"_L1);
                return ProviderAccountIdentity{ .email = JsonAccess::trimmedString(*claims, "email"_L1),
                    .displayName = JsonAccess::trimmedString(*claims, "name"_L1),
                    .organization = std::nullopt,
                    .plan = plan ? std::optional(capitalisedWords(*plan)) : std::nullopt };
            }
        }
    }
    if (JsonAccess::trimmedString(*auth, "OPENAI_API_KEY"_L1))
        return ProviderAccountIdentity{ std::nullopt, u"API key"_s, std::nullopt, u"API key"_s };
    return std::nullopt;
}

std::optional<ProviderAccountIdentity> readAccountIdentity(const ProviderAccount &account)
{
    const std::optional<QString> folder = AccountFolders::accountConfigDirectory(account);
    switch (account.provider) {
    case AccountProvider::Claude:
        return readClaudeIdentity(folder);
    case AccountProvider::Codex:
        return readCodexIdentity(folder);
    }
    return std::nullopt;
}

QByteArray loginFingerprint(const ProviderAccount &account)
{
    const std::optional<QString> folder = AccountFolders::accountConfigDirectory(account);
    const QString path = account.provider == AccountProvider::Claude
        ? claudeCredentialsPath(folder)
        : folder.value_or(AccountFolders::defaultConfigDirectory(AccountProvider::Codex)) + u"/auth.json"_s;
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return {};
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return {};
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

std::optional<QJsonObject> tokenClaims(const QString &token)
{
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QByteArray payload = pieces.at(1).toLatin1().replace('-', '+').replace('_', '/');
    payload.append(QByteArray((4 - payload.size() % 4) % 4, '='));
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return JsonAccess::parseObject(*decoded);
}

} // namespace AgentCliIdentity
