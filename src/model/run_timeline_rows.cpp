#include "model/run_timeline_rows.h"

#include "model/message_text.h"
#include "model/run_timeline_text.h"
#include "model/timeline_text.h"

#include <QSet>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using RunTimeline::GroupKind;
using RunTimeline::SpawnPoint;
using RunTimeline::TimelineItem;
using RunTimeline::TimelineRow;

namespace RunTimelineRows {

namespace {

void appendTimelineItem(QList<TimelineItem> &items, TimelineItem item)
{
    item.text = item.text.trimmed();
    if (item.text.isEmpty())
        return;
    if (!items.isEmpty()) {
        const TimelineItem &last = items.constLast();
        if (last.text == item.text && last.isError == item.isError && last.terminalCommands == item.terminalCommands)
            return;
    }
    items.append(std::move(item));
}

bool isExplorationItem(const TimelineItem &item)
{
    const QString lower = item.text.toLower();
    return lower.startsWith("explored "_L1) || lower.startsWith("exploring "_L1) || lower.startsWith("read "_L1)
        || lower.startsWith("searched for "_L1);
}

// Every exploration item and the most recent others, as the transcript page shows a long finished run.
QList<TimelineItem> shortenedFinished(const QList<TimelineItem> &items)
{
    QSet<qsizetype> exploration;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isExplorationItem(items[i]))
            exploration.insert(i);
    }
    const qsizetype recentCount = std::max(shortenedItemLimit - exploration.size(), recentItemFloor);
    const qsizetype firstRecent = std::max<qsizetype>(0, items.size() - recentCount);
    QList<qsizetype> selected;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (exploration.contains(i) || i >= firstRecent)
            selected.append(i);
    }
    qsizetype excess = selected.size() - shortenedItemLimit;
    QList<TimelineItem> result;
    result.reserve(std::min(selected.size(), shortenedItemLimit));
    for (const qsizetype i : std::as_const(selected)) {
        if (!exploration.contains(i) && excess > 0) {
            --excess;
            continue;
        }
        result.append(items[i]);
    }
    return result;
}

QString counted(qint64 count, QLatin1StringView singular, QLatin1StringView plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

// The exploration group of one build: reads, searches and exploration summaries in a row.
struct ExplorationGroup {
    qint64 fileCount = 0;
    qint64 searchCount = 0;
    QStringList details;
    std::optional<QDateTime> timestamp;
    qsizetype logPosition = -1;
    bool isLive = false;

    bool isEmpty() const { return fileCount == 0 && searchCount == 0 && details.isEmpty(); }

    // A group holds a few details: comparing with each is cheaper than keeping their keys. Whether
    // the detail is new.
    bool addDetail(const QString &detail)
    {
        if (!details.isEmpty()) {
            const QString key = TimelineText::timelineDedupKey(detail);
            for (const QString &seen : std::as_const(details)) {
                if (TimelineText::hasTimelineDedupKey(seen, key))
                    return false;
            }
        }
        details.append(detail);
        return true;
    }

    void take(const TimelineItem &item)
    {
        timestamp = item.timestamp;
        logPosition = item.logPosition;
    }

    QLatin1StringView kindWord() const
    {
        if (fileCount > 0 && searchCount > 0)
            return "explore"_L1;
        return fileCount > 0 ? "file"_L1 : "search"_L1;
    }

    void close(bool live, QList<TimelineRow> &rows)
    {
        if (!isEmpty()) {
            TimelineRow row;
            if (fileCount == 1 && searchCount == 0 && details.size() == 1
                && details.first().startsWith("read "_L1, Qt::CaseInsensitive)) {
                const QString target = details.first().sliced(5);
                row.id = "read-"_L1 + target.toLower();
                row.text = (live ? "Reading "_L1 : "Read "_L1) + target;
            } else if (details.isEmpty()) {
                row.id = "summary-"_L1 + kindWord() + u'-' + QString::number(fileCount) + u'-'
                    + QString::number(searchCount);
                row.text = explorationGroupTitle(fileCount, searchCount, live);
            } else {
                row.text = explorationGroupTitle(fileCount, searchCount, live);
                row.collapseKey = kindWord() + u'-' + details.join(u'|').toLower();
                row.id = "group-"_L1 + *row.collapseKey;
                row.details = details;
            }
            row.isLiveGroup = live;
            row.timestamp = timestamp.value_or(QDateTime());
            row.logPosition = logPosition;
            rows.append(std::move(row));
        }
        *this = {};
    }
};

TimelineRow spawnRow(const SpawnPoint &subagent, qsizetype index, qsizetype logPosition)
{
    TimelineRow row;
    row.id = "spawn-"_L1 + subagent.id;
    row.text = "Spawned "_L1 + subagent.nickname + " ("_L1 + subagent.agentType + u')';
    row.spawnedIndex = index;
    row.timestamp = subagent.createdAt;
    row.logPosition = logPosition;
    return row;
}

bool isTextRow(const TimelineRow &row)
{
    return row.details.isEmpty() && !row.spawnedIndex;
}

void pruneEditingRows(QList<TimelineRow> &rows)
{
    QSet<QString> edited;
    for (const TimelineRow &row : std::as_const(rows)) {
        if (row.edited)
            edited.insert(RunTimeline::fileNameOrPath(row.edited->path).toLower());
    }
    if (edited.isEmpty())
        return;
    rows.removeIf([&](const TimelineRow &row) {
        if (!isTextRow(row))
            return false;
        const auto name = RunTimelineText::editingFileName(row.text);
        return name && edited.contains(name->toLower());
    });
}

bool isTerminalRow(const TimelineRow &row)
{
    return isTextRow(row) && !row.isError && RunTimelineText::isTerminalActivityText(row.text);
}

void flushTerminalRun(QList<TimelineRow> &run, QList<TimelineRow> &output)
{
    if (run.size() == 1)
        output.append(run.first());
    if (run.size() >= 2) {
        TimelineRow merged;
        merged.id = "terminal-group-"_L1 + run.first().id + u'-' + run.last().id;
        for (const TimelineRow &row : std::as_const(run)) {
            merged.terminalCommands += row.terminalCommands;
            merged.isLiveGroup = merged.isLiveGroup || row.isLiveGroup;
        }
        const qsizetype n = merged.terminalCommands.isEmpty() ? run.size() : merged.terminalCommands.size();
        merged.text = n == 1 ? u"Ran terminal command"_s : "Ran "_L1 + QString::number(n) + " terminal commands"_L1;
        merged.timestamp = run.last().timestamp;
        merged.logPosition = run.last().logPosition;
        output.append(std::move(merged));
    }
    run.clear();
}

QList<TimelineRow> mergeTerminalRows(const QList<TimelineRow> &rows)
{
    QList<TimelineRow> output;
    output.reserve(rows.size());
    QList<TimelineRow> run;
    for (const TimelineRow &row : rows) {
        if (isTerminalRow(row)) {
            run.append(row);
            continue;
        }
        flushTerminalRun(run, output);
        output.append(row);
    }
    flushTerminalRun(run, output);
    return output;
}

} // namespace

QList<TimelineItem> timelineItems(const AgentRunRecord &record, bool isLive, Extent extent)
{
    QList<std::pair<qsizetype, const AgentRunLogEntry *>> entries;
    entries.reserve(record.logEntries.size());
    for (qsizetype i = 0; i < record.logEntries.size(); ++i)
        entries.append({ i, &record.logEntries[i] });
    // Equal times keep the log's own order: stored times are whole seconds, and a second often
    // holds several steps. A log is nearly always in time order already.
    const auto precedes = [](const auto &a, const auto &b) { return a.second->timestamp < b.second->timestamp; };
    if (!std::is_sorted(entries.begin(), entries.end(), precedes))
        std::stable_sort(entries.begin(), entries.end(), precedes);

    // A milestone that repeats the final summary (a run read back from a transcript notes each
    // answer) is the answer, not a step.
    const QString summary = MessageText::stripWritingDirective(record.finalSummary).trimmed();
    const QString summaryKey = summary.isEmpty() ? QString() : MessageText::lowercasedWithoutWhitespace(summary);
    const auto repeatsSummary = [&](const QString &text) {
        if (summary.isEmpty())
            return false;
        const QString stripped = MessageText::stripWritingDirective(text).trimmed();
        return !stripped.isEmpty()
            && (MessageText::lowercasedWithoutWhitespace(stripped) == summaryKey
                || MessageText::isNearDuplicateText(stripped, summary));
    };

    QList<TimelineItem> items;
    QSet<QString> narrationKeys;
    // The command of the last step that says it was allowed and ran: its command entry, which
    // follows, is that step.
    QString allowedCommand;
    for (const auto &[position, entry] : std::as_const(entries)) {
        switch (entry->kind) {
        case AgentRunLogKind::Command: {
            if (!allowedCommand.isEmpty() && entry->text.trimmed() == std::exchange(allowedCommand, QString()))
                break;
            const std::optional<QString> text = RunTimelineText::commandDisplayText(entry->text);
            if (!text)
                break;
            QStringList commands;
            if (const QString command = entry->text.trimmed();
                !command.isEmpty() && RunTimelineText::isTerminalActivityText(*text))
                commands.append(command);
            appendTimelineItem(items, { "c-"_L1 + entry->id, *text, false, entry->timestamp, commands, position });
            break;
        }
        case AgentRunLogKind::Stderr:
            if (record.status == AgentRunStatus::Failed && MessageText::isErrorLine(entry->text))
                appendTimelineItem(
                    items, { "e-"_L1 + entry->id, u"Detected an error"_s, true, entry->timestamp, {}, position });
            break;
        case AgentRunLogKind::Milestone: {
            if (repeatsSummary(entry->text))
                break;
            // A command's line keeps the whole command it may cut short (a finished one leaves it to
            // the command entry that follows), and its words stand as the line says them, whatever
            // the command holds.
            if (entry->detailText) {
                QStringList commands;
                if (!RunTimelineText::isTerminalActivityText(entry->text))
                    commands.append(*entry->detailText);
                if (RunTimelineText::isAllowedCommandLine(entry->text))
                    allowedCommand = entry->detailText->trimmed();
                const std::optional<QString> ended = record.status == AgentRunStatus::Running
                    ? std::nullopt
                    : RunTimelineText::endedCommandLine(entry->text);
                appendTimelineItem(items,
                    { "m-"_L1 + entry->id, ended.value_or(entry->text), false, entry->timestamp, commands, position });
                break;
            }
            const std::optional<QString> milestone = RunTimelineText::normalizeMilestoneText(entry->text);
            if (milestone && !RunTimelineText::isSubagentCoordinationText(*milestone))
                appendTimelineItem(items, { "m-"_L1 + entry->id, *milestone, false, entry->timestamp, {}, position });
            break;
        }
        case AgentRunLogKind::AssistantText: {
            const QString text = entry->detailText.value_or(entry->text).trimmed();
            if (text.isEmpty() || RunTimelineText::isSubagentCoordinationText(text))
                break;
            const QString key = TimelineText::timelineDedupKey(text);
            if (narrationKeys.contains(key))
                break;
            narrationKeys.insert(key);
            appendTimelineItem(items, { "tr-"_L1 + entry->id, text, false, entry->timestamp, {}, position });
            break;
        }
        case AgentRunLogKind::Stdout:
        case AgentRunLogKind::Info:
            break;
        }
    }
    if (extent == Extent::All)
        return items;
    if (isLive)
        return items.size() > liveItemLimit ? items.sliced(items.size() - liveItemLimit) : items;
    if (extent == Extent::Shortened && items.size() > shortenedItemLimit)
        return shortenedFinished(items);
    return items;
}

QString explorationGroupTitle(qint64 fileCount, qint64 searchCount, bool live)
{
    const QString files = counted(fileCount, "file"_L1, "files"_L1);
    const QString searches = counted(searchCount, "search"_L1, "searches"_L1);
    if (fileCount < 1)
        return (live ? "Searching "_L1 : "Searched "_L1) + searches;
    if (searchCount < 1)
        return (live ? "Reading "_L1 : "Read "_L1) + files;
    return (live ? "Exploring "_L1 : "Explored "_L1) + files + ", "_L1 + searches;
}

QList<TimelineRow> buildTimelineRows(
    const AgentRunRecord &record, bool isLive, const QList<SpawnPoint> &spawned, Extent extent)
{
    const QList<TimelineItem> items = timelineItems(record, isLive, extent);
    QList<qsizetype> order(spawned.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return RunTimeline::spawnedBefore(spawned[a], spawned[b]); });

    qsizetype next = 0;
    QList<TimelineRow> rows;
    ExplorationGroup group;
    for (const TimelineItem &item : items) {
        if (next < order.size()) {
            group.close(false, rows);
            while (next < order.size() && spawned[order[next]].createdAt <= item.timestamp) {
                rows.append(spawnRow(spawned[order[next]], order[next], item.logPosition));
                ++next;
            }
        }
        const QString &text = item.text;
        if (RunTimelineText::isLivePhaseText(text)) {
            const QString lower = text.toLower();
            if (lower == "thinking"_L1 || lower == "summarizing"_L1 || lower == "exploring"_L1)
                continue;
        }
        if (const auto summary = RunTimelineText::parseExplorationSummary(text)) {
            (summary->kind == GroupKind::File ? group.fileCount : group.searchCount) += summary->count;
            group.isLive = group.isLive || summary->isLive;
            group.take(item);
        } else if (const auto target = RunTimelineText::readingTarget(text)) {
            if (group.addDetail("Read "_L1 + *target))
                ++group.fileCount;
            group.take(item);
        } else if (const auto line = RunTimelineText::searchedForText(text)) {
            if (group.addDetail(*line))
                ++group.searchCount;
            group.take(item);
        } else {
            group.close(false, rows);
            TimelineRow row;
            row.id = "text-"_L1 + item.id + u'-' + text.toLower();
            row.text = text;
            row.terminalCommands = item.terminalCommands;
            row.isError = item.isError;
            row.edited = RunTimelineText::parseEditedSummaryLine(text);
            row.timestamp = item.timestamp;
            row.logPosition = item.logPosition;
            rows.append(std::move(row));
        }
    }
    group.close(isLive || group.isLive, rows);
    const qsizetype end = items.isEmpty() ? 0 : items.constLast().logPosition + 1;
    for (; next < order.size(); ++next)
        rows.append(spawnRow(spawned[order[next]], order[next], end));
    pruneEditingRows(rows);
    return mergeTerminalRows(rows);
}

bool hasFinalSummary(const AgentRunRecord &record)
{
    return !MessageText::stripWritingDirective(record.finalSummary).trimmed().isEmpty();
}

bool isNarrativeRow(const TimelineRow &row)
{
    return isTextRow(row) && !row.isError && RunTimelineText::isNarrativeTimelineText(row.text);
}

QList<TimelineRow> visibleTimelineRows(const QList<TimelineRow> &rows, bool isLive, bool hasFinalSummary)
{
    if (isLive)
        return rows;
    if (hasFinalSummary)
        return {};
    QList<TimelineRow> visible;
    for (const TimelineRow &row : rows) {
        if (!isNarrativeRow(row))
            visible.append(row);
    }
    return visible;
}

} // namespace RunTimelineRows
