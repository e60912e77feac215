#include "storage/thread_model_settings.h"

#include "platform/preferences.h"
#include "storage/detail/storage_logging.h"

#include <QJsonDocument>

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

namespace {

struct StoredMap {
    QHash<QString, ThreadModelSettings> entries;
    bool readInFull = true; // false when the data or one of its entries did not decode
};

StoredMap readStoredMap()
{
    const std::optional<QByteArray> stored = Preferences::instance().value(Preferences::threadModelSettings);
    if (!stored)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    StoredMap map{ .entries = {}, .readInFull = document.isObject() };
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto entry = it->isObject()
            ? ThreadModelSettings::fromJson(it->toObject())
            : Decoded<ThreadModelSettings>(std::unexpect, DecodeError::Kind::WrongType, QString());
        if (entry)
            map.entries.insert(it.key(), std::move(*entry));
        else
            map.readInFull = false;
    }
    return map;
}

} // namespace

QHash<QString, ThreadModelSettings> loadThreadModelSettingsMap()
{
    return readStoredMap().entries;
}

void storeThreadModelSettings(const QString &threadID, const ThreadModelSettings &settings)
{
    StoredMap map = readStoredMap();
    if (!map.readInFull) {
        const auto aside = Preferences::instance().keepAside(Preferences::threadModelSettings);
        qCWarning(lcCorvaneStorage).noquote()
            << "per-thread model settings read in part; the stored value is kept as" << aside.value_or(u"(nothing)"_s);
    }
    map.entries.insert(threadID, settings);
    QJsonObject object;
    for (auto it = map.entries.constBegin(); it != map.entries.constEnd(); ++it)
        object.insert(it.key(), it->toJson());
    Preferences::instance().set(Preferences::threadModelSettings, QJsonDocument(object).toJson(QJsonDocument::Compact));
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

} // namespace ThreadModelSettingsStore
