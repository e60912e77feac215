#include "runs/usage_limit_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace UsageLimitText {

bool isUsageLimitMessage(const QString &text)
{
    static constexpr QLatin1StringView phrases[]{ "hit your limit"_L1, "hit your usage limit"_L1,
        "usage limit reached"_L1, "usage_limit_reached"_L1, "usage_limit_exceeded"_L1, "5-hour limit reached"_L1,
        "weekly limit reached"_L1, "session limit reached"_L1, "opus limit reached"_L1 };
    const QString lowered = text.toLower();
    return std::any_of(std::begin(phrases), std::end(phrases),
        [&lowered](QLatin1StringView phrase) { return lowered.contains(phrase); });
}

} // namespace UsageLimitText
