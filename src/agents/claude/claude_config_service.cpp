#include "agents/claude/claude_config_service.h"

#include "agents/cli/provider_account_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ClaudeConfigService {

namespace {

std::optional<ClaudeEffort> effortOfString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseClaudeEffort(value.toString());
}

} // namespace

std::optional<ClaudeEffort> findEffort(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            const QString key = member.key().toLower();
            if (key.contains("effort"_L1)) {
                if (const auto effort = effortOfString(member.value()))
                    return effort;
            }
            if (key.contains("reason"_L1) && member.value().isObject()) {
                const QJsonObject reasoning = member.value().toObject();
                if (const auto effort = effortOfString(reasoning.value("effort"_L1)))
                    return effort;
                if (const auto effort = effortOfString(reasoning.value("level"_L1)))
                    return effort;
            }
        }
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (const auto effort = findEffort(member.value()))
                return effort;
        }
        return std::nullopt;
    }
    if (value.isArray()) {
        for (const QJsonValue element : value.toArray()) {
            if (const auto effort = findEffort(element))
                return effort;
        }
    }
    return std::nullopt;
}

std::optional<QString> activeConfigurationDirectory()
{
    if (auto account = ProviderAccountEnvironment::shared().claudeConfigDirectory();
        account && !account->trimmed().isEmpty())
        return account;
    const QString configured = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    if (!configured.trimmed().isEmpty())
        return configured;
    return std::nullopt;
}

std::optional<ClaudeEffort> loadDefaultEffort(
    const QString &homeDirectory, const std::optional<QString> &configurationDirectory)
{
    const QStringList files = configurationDirectory
        ? QStringList{ *configurationDirectory + u"/settings.json"_s, *configurationDirectory + u"/.claude.json"_s }
        : QStringList{ homeDirectory + u"/.claude/settings.json"_s, homeDirectory + u"/.claude.json"_s };
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            continue;
        const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        if (const auto effort = findEffort(root))
            return effort;
    }
    return std::nullopt;
}

std::optional<ClaudeEffort> loadDefaultEffort()
{
    return loadDefaultEffort(QDir::homePath(), activeConfigurationDirectory());
}

} // namespace ClaudeConfigService
