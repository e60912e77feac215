#include "model/agent_run_log_entry.h"

#include "model/model_hash.h"
#include "model/model_logging.h"

using namespace Qt::StringLiterals;

QJsonObject AgentRunLogEntry::toJson(JsonDateForm dateForm) const
{
    QJsonObject json{
        { "id"_L1, id },
        { "timestamp"_L1, JsonDate::encode(timestamp, dateForm) },
        { "kind"_L1, rawValue(kind) },
        { "text"_L1, text },
    };
    JsonEncoding::insertOptional(json, "detailText"_L1, detailText);
    return json;
}

Decoded<AgentRunLogEntry> AgentRunLogEntry::fromJson(const QJsonObject &json, JsonDateForm dateForm)
{
    JsonDecoder in(json);
    AgentRunLogEntry entry;
    entry.id = in.requiredString("id"_L1);
    entry.timestamp = in.requiredDate("timestamp"_L1, dateForm);
    const QString kind = in.requiredString("kind"_L1);
    entry.text = in.requiredString("text"_L1);
    entry.detailText = in.optionalString("detailText"_L1);
    if (in.failed())
        return std::unexpected(*in.error());
    if (const auto known = fromRawValue<AgentRunLogKind>(kind)) {
        entry.kind = *known;
    } else {
        qCWarning(lcCorvaneModel) << "log entry" << entry.id << "has the unknown kind" << kind << "- read as info";
        entry.kind = AgentRunLogKind::Info;
    }
    return entry;
}

bool isReadBackStep(const AgentRunLogEntry &entry)
{
    return entry.id.startsWith(readBackStepEntryPrefix);
}

size_t qHash(const AgentRunLogEntry &entry, size_t seed)
{
    return ModelHash::fields(seed, entry.id, entry.timestamp, entry.kind, entry.text, entry.detailText);
}
