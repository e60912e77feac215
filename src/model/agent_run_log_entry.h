#pragma once

#include "model/json_decoder.h"
#include "model/raw_enum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What one line of a run's log records. JSON: the raw string.
enum class AgentRunLogKind {
    Command, // a command the agent started
    Stdout, // a line of the run's output
    Stderr, // an error line
    Milestone, // a step of the run shown in its timeline
    Info, // an informational line
    AssistantText, // text the assistant wrote
};

template <> struct RawEnumTraits<AgentRunLogKind> {
    static constexpr std::array<std::pair<AgentRunLogKind, QStringView>, 6> values{ {
        { AgentRunLogKind::Command, u"command" },
        { AgentRunLogKind::Stdout, u"stdout" },
        { AgentRunLogKind::Stderr, u"stderr" },
        { AgentRunLogKind::Milestone, u"milestone" },
        { AgentRunLogKind::Info, u"info" },
        { AgentRunLogKind::AssistantText, u"assistantText" },
    } };
};

// One line of a run's log. Identified by `id`.
struct AgentRunLogEntry {
    QString id;
    QDateTime timestamp;
    AgentRunLogKind kind = AgentRunLogKind::Info;
    QString text; // the line as shown
    std::optional<QString> detailText; // further text, shown on demand

    bool operator==(const AgentRunLogEntry &) const = default;

    // Keys "id", "timestamp", "kind", "text" and, when set, "detailText".
    QJsonObject toJson(JsonDateForm dateForm) const;
    // "id", "timestamp", "kind" and "text" are required. A kind this version does not know (written
    // by a newer one) reads as info, so that the run record holding the entry is not lost.
    static Decoded<AgentRunLogEntry> fromJson(const QJsonObject &json, JsonDateForm dateForm);
};

// The entry ids of the steps read back from an agent's transcript (its tool calls, commands and
// edits): this prefix and the tool use's id. A copy of a run rebuilt from a transcript tells its
// steps so, and they never outweigh the steps a run saved as it streamed.
inline constexpr QLatin1StringView readBackStepEntryPrefix{ "transcript-step-" };
bool isReadBackStep(const AgentRunLogEntry &entry);

size_t qHash(const AgentRunLogEntry &entry, size_t seed = 0);
