#include "storage/thread_model_settings.h"

#include "platform/user_defaults.h"

#include <QJsonDocument>
#include <QSettings>

using namespace Qt::StringLiterals;

QJsonObject ThreadModelSettings::toJson() const
{
    return QJsonObject{ { "modelID"_L1, modelID }, { "effort"_L1, effort } };
}

Decoded<ThreadModelSettings> ThreadModelSettings::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    ThreadModelSettings settings{ .modelID = in.requiredString("modelID"_L1),
        .effort = in.requiredString("effort"_L1) };
    return in.result(std::move(settings));
}

namespace ThreadModelSettingsStore {

QHash<QString, ThreadModelSettings> loadThreadModelSettingsMap()
{
    const QSettings settings(UserDefaults::organization, UserDefaults::application);
    const QByteArray data = settings.value(settingsKey).toByteArray();
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    QHash<QString, ThreadModelSettings> map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it->isObject())
            continue;
        if (auto entry = ThreadModelSettings::fromJson(it->toObject()))
            map.insert(it.key(), std::move(*entry));
    }
    return map;
}

std::optional<ThreadModelSettings> threadModelSettings(const QString &threadID)
{
    if (threadID.isEmpty())
        return std::nullopt;
    const QHash<QString, ThreadModelSettings> map = loadThreadModelSettingsMap();
    if (const auto found = map.constFind(threadID); found != map.constEnd())
        return *found;
    return std::nullopt;
}

std::optional<AIProvider> inferredMessageProvider(const ChatMessage &message)
{
    if (const AgentRunRecord *run = message.agentRun(); run && run->modelProvider)
        return run->modelProvider;
    if (!message.modelLabel)
        return std::nullopt;
    const QString label = message.modelLabel->toLower();
    if (label.contains("kimi"_L1))
        return AIProvider::Kimi;
    if (label.contains("gpt"_L1) || label.contains("codex"_L1) || label.startsWith("o1"_L1) || label.startsWith("o3"_L1)
        || label.startsWith("o4"_L1))
        return AIProvider::Codex;
    for (const QLatin1StringView family : { "claude"_L1, "sonnet"_L1, "opus"_L1, "haiku"_L1, "fable"_L1 }) {
        if (label.contains(family))
            return AIProvider::Claude;
    }
    return std::nullopt;
}

} // namespace ThreadModelSettingsStore
