#pragma once

#include "model/raw_enum.h"

#include <QString>

#include <optional>

// What a run is doing now, or did last. JSON: the raw string (equal to the case name).
enum class AgentActivityLabel { Exploring, Searching, Reading, Editing, Running, Validating, Summarizing, Thinking };

template <> struct RawEnumTraits<AgentActivityLabel> {
    static constexpr std::array<std::pair<AgentActivityLabel, QStringView>, 8> values{ {
        { AgentActivityLabel::Exploring, u"exploring" },
        { AgentActivityLabel::Searching, u"searching" },
        { AgentActivityLabel::Reading, u"reading" },
        { AgentActivityLabel::Editing, u"editing" },
        { AgentActivityLabel::Running, u"running" },
        { AgentActivityLabel::Validating, u"validating" },
        { AgentActivityLabel::Summarizing, u"summarizing" },
        { AgentActivityLabel::Thinking, u"thinking" },
    } };
};

// The raw value with its first letter in upper case ("Exploring").
QString title(AgentActivityLabel label);

// The activity a piece of run text speaks of, by keywords searched in the lower-cased text in a
// fixed order; no label when none occurs. Never yields thinking.
std::optional<AgentActivityLabel> inferActivityLabel(const QString &text);
