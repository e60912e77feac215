#include "runs/timeline_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace TimelineText {

bool isReasoningNarrativeText(const QString &text)
{
    static constexpr std::array phrases{
        "let me "_L1,
        "the user "_L1,
        "this is likely "_L1,
        "i should "_L1,
        "i need to "_L1,
        "my plan "_L1,
        "i notice "_L1,
        "good, let me "_L1,
        "now let me "_L1,
    };
    const QString lower = text.toLower();
    for (const QLatin1StringView phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

} // namespace TimelineText
