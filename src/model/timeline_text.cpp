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
    // ASCII text is lower-cased and collapsed character by character; the key's prefix is fixed once
    // a character is written, so the first difference decides. Other text takes the full rule.
    qsizetype at = 0;
    bool blankPending = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return timelineDedupKey(text) == key;
        if (c.isSpace()) {
            blankPending = at > 0;
            continue;
        }
        if (blankPending) {
            if (at >= key.size() || key[at] != u' ')
                return false;
            ++at;
            blankPending = false;
        }
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode();
        if (at >= key.size() || key[at] != lower)
            return false;
        ++at;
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
