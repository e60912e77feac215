#include "model/timeline_text.h"

#include "model/message_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace TimelineText {

QString timelineDedupKey(QStringView text)
{
    return MessageText::normalizedComparisonText(text);
}

bool hasTimelineDedupKey(QStringView text, QStringView key)
{
    // ASCII text is compared as its key is written; the key's prefix is fixed once a unit is
    // written, so the first difference decides. Other text takes the full rule.
    qsizetype at = 0;
    switch (MessageText::forEachAsciiComparisonUnit(
        text, [&](char16_t unit) { return at < key.size() && key[at++] == unit; })) {
    case MessageText::ComparisonWalk::Stopped:
        return false;
    case MessageText::ComparisonWalk::NotAscii:
        return timelineDedupKey(text) == key;
    case MessageText::ComparisonWalk::Ended:
        break;
    }
    return at == key.size();
}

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
