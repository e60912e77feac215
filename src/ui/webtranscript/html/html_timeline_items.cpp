#include "ui/webtranscript/html/html_timeline_items.h"

#include "model/message_text.h"
#include "model/timeline_text.h"
#include "ui/webtranscript/html/command_summaries.h"
#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace HtmlTimelineItems {

namespace {

bool announcesTerminalCommand(const QString &summary)
{
    const QString lower = summary.trimmed().toLower();
    return lower.startsWith("background terminal finished with "_L1) || lower.startsWith("running command"_L1)
        || lower.startsWith("ran "_L1);
}

bool isExplorationItem(const HTMLTimelineItem &item)
{
    const QString lower = item.text.trimmed().toLower();
    return lower.startsWith("explored "_L1) || lower.startsWith("exploring "_L1) || lower.startsWith("read "_L1)
        || lower.startsWith("searched for "_L1);
}

// Every exploration item and the most recent others, as the page shows a long finished run.
QList<HTMLTimelineItem> shortenedFinished(const QList<HTMLTimelineItem> &items)
{
    QSet<qsizetype> exploration;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isExplorationItem(items[i]))
            exploration.insert(i);
    }
    const qsizetype recentCount = std::max(finishedLimit - exploration.size(), recentFloor);
    const qsizetype firstRecent = std::max<qsizetype>(0, items.size() - recentCount);
    QList<qsizetype> selected;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (exploration.contains(i) || i >= firstRecent)
            selected.append(i);
    }
    qsizetype excess = selected.size() - finishedLimit;
    QList<HTMLTimelineItem> result;
    result.reserve(std::min(selected.size(), finishedLimit));
    for (const qsizetype i : std::as_const(selected)) {
        if (!exploration.contains(i) && excess > 0) {
            --excess;
            continue;
        }
        result.append(items[i]);
    }
    return result;
}

} // namespace

void appendTimelineItem(const QString &text, bool isError, const QDateTime &timestamp,
    const QStringList &terminalCommands, qsizetype logPosition, QList<HTMLTimelineItem> &items)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    if (!items.isEmpty()) {
        const HTMLTimelineItem &last = items.constLast();
        if (last.text == t && last.isError == isError && last.terminalCommands == terminalCommands)
            return;
    }
    items.append({ t, isError, timestamp, terminalCommands, logPosition });
}

QList<HTMLTimelineItem> buildTimelineItems(const AgentRunRecord &run, bool isLive, bool keepAll)
{
    QList<std::pair<qsizetype, const AgentRunLogEntry *>> entries;
    entries.reserve(run.logEntries.size());
    for (qsizetype i = 0; i < run.logEntries.size(); ++i)
        entries.append({ i, &run.logEntries[i] });
    TranscriptOrderings::orderLogEntriesByTime(entries);

    QList<HTMLTimelineItem> items;
    QSet<QString> narrationKeys;
    for (const auto &[position, entry] : std::as_const(entries)) {
        switch (entry->kind) {
        case AgentRunLogKind::Command: {
            const std::optional<QString> summary = CommandSummaries::commandSummary(entry->text);
            if (!summary)
                break;
            QStringList commands;
            if (const QString command = entry->text.trimmed(); !command.isEmpty() && announcesTerminalCommand(*summary))
                commands.append(command);
            appendTimelineItem(*summary, false, entry->timestamp, commands, position, items);
            break;
        }
        case AgentRunLogKind::Stderr:
            if (run.status == AgentRunStatus::Failed && MessageText::isErrorLine(entry->text))
                appendTimelineItem(u"Detected an error"_s, true, entry->timestamp, {}, position, items);
            break;
        case AgentRunLogKind::Milestone: {
            const std::optional<QString> milestone = CommandSummaries::normalizeMilestoneText(entry->text);
            if (milestone && !CommandSummaries::isSubagentCoordinationText(*milestone)
                && CommandSummaries::isTimelineMilestoneText(*milestone))
                appendTimelineItem(*milestone, false, entry->timestamp, {}, position, items);
            break;
        }
        case AgentRunLogKind::AssistantText: {
            const QString text = entry->detailText.value_or(entry->text).trimmed();
            if (text.isEmpty())
                break;
            const QString key = TimelineText::timelineDedupKey(text);
            if (narrationKeys.contains(key))
                break;
            narrationKeys.insert(key);
            appendTimelineItem(text, false, entry->timestamp, {}, position, items);
            break;
        }
        case AgentRunLogKind::Stdout:
        case AgentRunLogKind::Info:
            break;
        }
    }
    if (keepAll)
        return items;
    const qsizetype limit = isLive ? liveLimit : finishedLimit;
    if (items.size() <= limit)
        return items;
    if (isLive)
        return items.sliced(items.size() - liveLimit);
    return shortenedFinished(items);
}

} // namespace HtmlTimelineItems
