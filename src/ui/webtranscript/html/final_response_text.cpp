#include "ui/webtranscript/html/final_response_text.h"

#include "model/run_timeline_digest.h"
#include "model/timeline_text.h"

#include <array>

using namespace Qt::StringLiterals;
using TimelineText::timelineDedupKey;

namespace FinalResponseText {

bool isNarrationParagraph(QStringView text)
{
    static constexpr std::array prefixes{ "let me "_L1, "now let me "_L1, "now i "_L1, "first i'll "_L1,
        "next i'll "_L1, "the user "_L1, "since the user "_L1, "understood"_L1, "i understand"_L1, "makes sense"_L1,
        "i need to "_L1, "i need to:"_L1, "i should "_L1, "my plan "_L1, "i'll "_L1, "i will "_L1, "i'm "_L1,
        "i have "_L1, "i've "_L1, "actually,"_L1, "great! the agent has"_L1, "build succeeded"_L1 };
    const QString lower = text.trimmed().toString().toLower();
    if (lower.isEmpty())
        return false;
    if (lower.startsWith(u"i\u2019m "))
        return true;
    for (const QLatin1StringView prefix : prefixes) {
        if (lower.startsWith(prefix))
            return true;
    }
    return false;
}

bool mostlyRepeatsTimeline(const QString &paragraph, const RunTimelineDigest::ShownTexts &timeline)
{
    qsizetype lines = 0;
    qsizetype repeated = 0;
    for (const QStringView line : QStringView(paragraph).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        ++lines;
        if (timeline.containsKey(timelineDedupKey(trimmed)))
            ++repeated;
    }
    return lines > 0 && repeated > 0 && 2 * repeated >= lines;
}

QStringList removingRepeatedTailBlocks(QStringList paragraphs)
{
    QStringList keys;
    for (const QString &paragraph : std::as_const(paragraphs))
        keys.append(timelineDedupKey(paragraph));
    for (;;) {
        const qsizetype n = paragraphs.size();
        qsizetype matched = 0;
        for (qsizetype k = n / 2; k >= 1 && matched == 0; --k) {
            if (std::equal(keys.cend() - k, keys.cend(), keys.cend() - 2 * k))
                matched = k;
        }
        if (matched == 0)
            return paragraphs;
        paragraphs.remove(n - matched, matched);
        keys.remove(n - matched, matched);
    }
}

QString assistantResponseText(const QString &summary, const QList<RunTimeline::TimelineRow> &rows,
    const QList<HTMLCommandOutputLine> &keyErrorLines, bool mentionsSubagents)
{
    const QString s = RunTimelineDigest::normalizedMessage(summary);
    if (s.isEmpty())
        return {};
    const QStringList paragraphs = RunTimelineDigest::paragraphs(s);
    if (paragraphs.size() < 2)
        return s;

    RunTimelineDigest::ShownTexts timeline;
    for (const RunTimeline::TimelineRow &row : rows) {
        timeline.add(row.text);
        for (const QString &detail : row.details)
            timeline.add(detail);
    }
    for (const HTMLCommandOutputLine &line : keyErrorLines)
        timeline.add(line.text);

    QStringList kept = RunTimelineDigest::paragraphsNotShown(paragraphs, timeline);
    if (mentionsSubagents) {
        kept.removeIf([&](const QString &p) { return isNarrationParagraph(p) && mostlyRepeatsTimeline(p, timeline); });
        if (kept.isEmpty())
            kept.append(paragraphs.constLast());
        QSet<QString> seen;
        kept.removeIf([&](const QString &p) {
            const QString key = timelineDedupKey(p);
            if (key.isEmpty() || seen.contains(key))
                return true;
            seen.insert(key);
            return false;
        });
    }
    RunTimelineDigest::dropLeadingNarration(kept, isNarrationParagraph);
    if (mentionsSubagents)
        kept = removingRepeatedTailBlocks(kept);
    return RunTimelineDigest::joinedParagraphs(kept, s);
}

} // namespace FinalResponseText
