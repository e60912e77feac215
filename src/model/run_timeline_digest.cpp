#include "model/run_timeline_digest.h"

#include "model/interrupted_run.h"
#include "model/message_text.h"
#include "model/run_timeline_text.h"
#include "model/timeline_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using RunTimeline::KeyLogLine;
using RunTimeline::TimelineRow;

namespace RunTimelineDigest {

AgentRunSummary runSummary(const AgentRunRecord &record)
{
    QSet<QString> paths;
    AgentRunSummary summary;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (const auto line = RunTimelineText::parseEditedSummaryLine(entry.text)) {
            paths.insert(line->path.toLower());
            summary.additions += line->additions;
            summary.deletions += line->deletions;
        }
    }
    if (paths.isEmpty())
        return record.fileSummary;
    summary.files = paths.size();
    return summary;
}

QList<KeyLogLine> keyLogLines(const AgentRunRecord &record)
{
    QList<KeyLogLine> lines;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (entry.kind == AgentRunLogKind::Stderr) {
            if (record.status == AgentRunStatus::Failed && MessageText::isErrorLine(entry.text))
                lines.append({ "e-"_L1 + entry.id, entry.text, true });
        } else if (entry.kind == AgentRunLogKind::Milestone) {
            if (const auto text = RunTimelineText::normalizeMilestoneText(entry.text); text && !text->isEmpty())
                lines.append({ "m-"_L1 + entry.id, *text, false });
        }
    }
    if (lines.size() > keyLogLineLimit)
        lines.remove(0, lines.size() - keyLogLineLimit);
    return lines;
}

QString finalMessageText(
    const AgentRunRecord &record, const QList<TimelineRow> &rows, const QList<KeyLogLine> &keyLines)
{
    const QString message = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));
    const std::optional<QString> mark = InterruptedRun::endMark(record);
    if (message.isEmpty() && !mark)
        return {};
    const QString text = InterruptedRun::answerAboveMark(pruneFinalMessage(message, rows, keyLines));
    // A cut answer: what the run had answered, then why it stops there.
    if (mark)
        return text.isEmpty() ? *mark : text + "\n\n"_L1 + *mark;
    return text;
}

QString pruneFinalMessage(const QString &message, const QList<TimelineRow> &rows, const QList<KeyLogLine> &keyLines)
{
    const QString t = normalizedMessage(message);
    if (t.isEmpty())
        return {};
    const QStringList all = paragraphs(t);
    if (all.size() < 2)
        return t;
    ShownTexts shown;
    for (const TimelineRow &row : rows) {
        shown.add(row.text);
        for (const QString &detail : row.details)
            shown.add(detail);
    }
    for (const KeyLogLine &line : keyLines)
        shown.add(line.text);
    QStringList kept = paragraphsNotShown(all, shown);
    dropLeadingNarration(kept, RunTimelineText::isNarrationOpener);
    return joinedParagraphs(kept, t);
}

QString normalizedMessage(const QString &text)
{
    QString normalized = text;
    normalized.replace("\r\n"_L1, "\n"_L1);
    return normalized.trimmed();
}

QStringList paragraphs(const QString &normalized)
{
    QStringList result;
    for (const QStringView piece : QStringView(normalized).split(u"\n\n")) {
        if (const QStringView trimmed = piece.trimmed(); !trimmed.isEmpty())
            result.append(trimmed.toString());
    }
    return result;
}

bool holdsParagraph(const QString &message, const QString &text)
{
    const QString key = MessageText::lowercasedWithoutWhitespace(text);
    if (key.isEmpty())
        return false;
    const QStringList all = paragraphs(normalizedMessage(message));
    return std::ranges::any_of(
        all, [&](const QString &paragraph) { return MessageText::lowercasedWithoutWhitespace(paragraph) == key; });
}

bool ShownTexts::containsKey(QStringView key) const
{
    return std::any_of(m_texts.cbegin(), m_texts.cend(),
        [&](const QString &text) { return TimelineText::hasTimelineDedupKey(text, key); });
}

QStringList paragraphsNotShown(const QStringList &paragraphs, const ShownTexts &shown)
{
    QStringList kept;
    for (const QString &paragraph : paragraphs) {
        if (!shown.containsKey(TimelineText::timelineDedupKey(paragraph)))
            kept.append(paragraph);
    }
    if (kept.isEmpty() && !paragraphs.isEmpty())
        kept.append(paragraphs.constLast());
    return kept;
}

void dropLeadingNarration(QStringList &paragraphs, bool (*isNarration)(QStringView))
{
    while (paragraphs.size() > 1 && isNarration(paragraphs.constFirst()))
        paragraphs.removeFirst();
}

QString joinedParagraphs(const QStringList &paragraphs, const QString &fallback)
{
    const QString joined = paragraphs.join("\n\n"_L1).trimmed();
    return joined.isEmpty() ? fallback : joined;
}

} // namespace RunTimelineDigest
