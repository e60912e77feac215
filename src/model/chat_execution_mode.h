#pragma once

#include "model/raw_enum.h"

// How a thread's messages are run: normally, or in the repeat-until-good Gauntlet mode. JSON: the
// raw string.
enum class ChatExecutionMode { Standard, Gauntlet };

template <> struct RawEnumTraits<ChatExecutionMode> {
    static constexpr std::array<std::pair<ChatExecutionMode, QStringView>, 2> values{ {
        { ChatExecutionMode::Standard, u"standard" },
        { ChatExecutionMode::Gauntlet, u"gauntlet" },
    } };
};
