#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"
#include "model/json_decoder.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// The model and effort last chosen in a thread, kept per thread id in the user defaults.
struct ThreadModelSettings {
    QString modelID;
    QString effort; // the raw value of a ClaudeEffort

    bool operator==(const ThreadModelSettings &) const = default;

    // Keys "modelID" and "effort", both required.
    QJsonObject toJson() const;
    static Decoded<ThreadModelSettings> fromJson(const QJsonObject &json);
};

namespace ThreadModelSettingsStore {

// The settings are kept as one JSON object, thread id to {"modelID", "effort"}
// (Preferences::threadModelSettings).

// Every stored entry. Missing or undecodable data gives an empty map; an entry that does not decode
// is left out, the others stay.
QHash<QString, ThreadModelSettings> loadThreadModelSettingsMap();

// The entry of one thread; nothing for an empty id, without reading the user defaults.
std::optional<ThreadModelSettings> threadModelSettings(const QString &threadID);

// Stores the entry of one thread beside the others. When the stored data could not be read in
// whole (a hand edit, an entry of a newer version), it is kept aside under
// "<key>.corrupt-<time>" before this first overwrite, since the entries that did not decode are
// not written back.
void storeThreadModelSettings(const QString &threadID, const ThreadModelSettings &settings);

} // namespace ThreadModelSettingsStore
