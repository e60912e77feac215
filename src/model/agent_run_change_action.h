#pragma once

#include "model/raw_enum.h"

// Undoing a run's file changes, or doing them again.
enum class AgentRunChangeAction { Undo, Redo };

template <> struct RawEnumTraits<AgentRunChangeAction> {
    static constexpr std::array<std::pair<AgentRunChangeAction, QStringView>, 2> values{ {
        { AgentRunChangeAction::Undo, u"undo" },
        { AgentRunChangeAction::Redo, u"redo" },
    } };
};
