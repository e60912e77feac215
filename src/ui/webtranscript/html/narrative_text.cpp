#include "ui/webtranscript/html/narrative_text.h"

#include "model/plain_text.h"
#include "model/timeline_text.h"

#include <array>

using namespace Qt::StringLiterals;

namespace NarrativeText {

bool isNarrativeLine(const QString &line)
{
    static constexpr std::array openings{ "let me "_L1, "now let me "_L1, "first i'll "_L1, "next i'll "_L1, "i'll "_L1,
        "i will "_L1, "let's "_L1, "good, let me "_L1, "the user "_L1, "this is likely "_L1, "i should "_L1,
        "i need to "_L1, "my plan "_L1 };
    const QString lower = line.toLower();
    for (const QLatin1StringView opening : openings) {
        if (lower.startsWith(opening))
            return true;
    }
    return lower.contains(" let me "_L1) || (lower.startsWith("1."_L1) && lower.contains("let me "_L1));
}

QStringList narrativeLines(const QString &text)
{
    QString normalized = text;
    normalized.replace("\r\n"_L1, "\n"_L1);
    const bool whole = TimelineText::isReasoningNarrativeText(normalized);
    QStringList lines;
    for (const QStringView piece : PlainText::splitLines(normalized, PlainText::CrLf::OneBreak)) {
        const QString trimmed = piece.trimmed().toString();
        if (!trimmed.isEmpty() && (whole || isNarrativeLine(trimmed)))
            lines.append(trimmed);
    }
    return lines;
}

} // namespace NarrativeText
