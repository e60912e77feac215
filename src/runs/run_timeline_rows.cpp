#include "runs/run_timeline_rows.h"

#include "model/message_text.h"
#include "model/timeline_text.h"
#include "runs/run_timeline_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;
using RunTimeline::GroupKind;
using RunTimeline::SpawnedSubagentEntry;
using RunTimeline::TimelineDisplayRow;
using RunTimeline::TimelineItem;

namespace RunTimelineRows {

namespace {

void appendTimelineItem(QList<TimelineItem> &items, TimelineItem item)
{
    item.text = item.text.trimmed();
    if (item.text.isEmpty())
        return;
    if (!items.isEmpty() && items.constLast().text == item.text
        && items.constLast().terminalCommands == item.terminalCommands)
        return;
    items.append(std::move(item));
}

// "Read 2 files", "Searching 1 search".
QString countTitle(GroupKind kind, bool live, qint64 count)
{
    const bool files = kind == GroupKind::File;
    const QLatin1StringView verb = files ? (live ? "Reading"_L1 : "Read"_L1) : (live ? "Searching"_L1 : "Searched"_L1);
    const QLatin1StringView noun
        = files ? (count == 1 ? "file"_L1 : "files"_L1) : (count == 1 ? "search"_L1 : "searches"_L1);
    return verb + u' ' + QString::number(count) + u' ' + noun;
}

// The working state of one build.
class RowBuilder
{
public:
    RowBuilder(const AgentRunRecord &record, const QList<SpawnedSubagentEntry> &spawned)
        : m_record(record)
        , m_spawned(spawned)
    { }

    QList<TimelineDisplayRow> build(const QList<TimelineItem> &items, bool isLive)
    {
        for (const TimelineItem &item : items)
            add(item);
        flushOpenGroup(isLive);
        flushSummaryAggregates();
        while (m_cursor < m_spawned.size())
            appendSpawnRow(m_spawned[m_cursor++]);
        return std::move(m_rows);
    }

private:
    void add(const TimelineItem &item)
    {
        if (m_cursor < m_spawned.size()) {
            flushOpenGroup(false);
            flushSummaryAggregates();
            while (m_cursor < m_spawned.size() && m_spawned[m_cursor].createdAt <= item.timestamp)
                appendSpawnRow(m_spawned[m_cursor++]);
        }
        const QString text = item.text.trimmed();
        if (text.isEmpty())
            return;
        const QString lower = text.toLower();
        if (lower == "thinking"_L1 || lower == "summarizing"_L1 || lower == "exploring"_L1)
            return;
        if (RunTimelineText::isParallelSubagentChatter(text))
            return;
        if (const auto summary = RunTimelineText::parseExplorationSummary(text)) {
            flushOpenGroup(false);
            addToTotals(*summary, item.timestamp);
            return;
        }
        flushSummaryAggregates();
        if (const auto target = RunTimelineText::readingTarget(text)) {
            addGroupLine(GroupKind::File, "Read "_L1 + *target, item.timestamp);
            return;
        }
        if (const auto line = RunTimelineText::searchedForText(text)) {
            addGroupLine(GroupKind::Search, *line, item.timestamp);
            return;
        }
        flushOpenGroup(false);
        TimelineDisplayRow row;
        row.id = "text-"_L1 + item.id + u'-' + lower;
        row.text = text;
        row.terminalCommands = item.terminalCommands;
        row.timestamp = item.timestamp;
        m_rows.append(std::move(row));
    }

    void appendSpawnRow(const SpawnedSubagentEntry &entry)
    {
        TimelineDisplayRow row;
        row.id = "spawn-"_L1 + entry.id;
        row.spawnedAgent = entry;
        row.timestamp = entry.createdAt;
        m_rows.append(std::move(row));
    }

    void addGroupLine(GroupKind kind, const QString &line, const QDateTime &timestamp)
    {
        if (m_groupKind != kind) {
            flushOpenGroup(false);
            m_groupKind = kind;
        }
        const QString key = TimelineText::timelineDedupKey(line);
        if (m_groupKeys.contains(key))
            return;
        m_groupKeys.insert(key);
        m_groupDetails.append(line);
        m_groupTimestamp = timestamp;
    }

    void flushOpenGroup(bool live)
    {
        if (!m_groupKind || m_groupDetails.isEmpty()) {
            resetGroup();
            return;
        }
        TimelineDisplayRow row;
        row.timestamp = m_groupTimestamp.value_or(m_record.startedAt);
        row.isLiveGroup = live;
        if (m_groupKind == GroupKind::File && m_groupDetails.size() == 1
            && m_groupDetails.first().startsWith("read "_L1, Qt::CaseInsensitive)) {
            const QString target = m_groupDetails.first().sliced(5);
            row.id = "read-"_L1 + target.toLower();
            row.text = (live ? "Reading "_L1 : "Read "_L1) + target;
        } else {
            row.text = countTitle(*m_groupKind, live, m_groupDetails.size());
            row.collapseKey = rawValue(*m_groupKind) + u'-' + m_groupDetails.join(u'|').toLower();
            row.id = "group-"_L1 + *row.collapseKey;
            row.groupDetails = m_groupDetails;
        }
        m_rows.append(std::move(row));
        resetGroup();
    }

    void resetGroup()
    {
        m_groupKind.reset();
        m_groupDetails.clear();
        m_groupKeys.clear();
        m_groupTimestamp.reset();
    }

    void addToTotals(const RunTimeline::ExplorationSummary &summary, const QDateTime &timestamp)
    {
        auto it = m_totals.find(summary.kind);
        if (it == m_totals.end()) {
            it = m_totals.insert(summary.kind, RunTimeline::SummaryAggregate{ 0, false, timestamp });
            m_totalsOrder.append(summary.kind);
        }
        it->count += summary.count;
        it->isLive = it->isLive || summary.isLive;
        it->lastTimestamp = std::max(it->lastTimestamp, timestamp);
    }

    void flushSummaryAggregates()
    {
        for (const GroupKind kind : std::as_const(m_totalsOrder)) {
            const RunTimeline::SummaryAggregate &total = m_totals[kind];
            if (total.count <= 0)
                continue;
            TimelineDisplayRow row;
            row.id = "summary-"_L1 + rawValue(kind) + u'-' + QString::number(total.count);
            row.text = countTitle(kind, total.isLive, total.count);
            row.timestamp = total.lastTimestamp;
            m_rows.append(std::move(row));
        }
        m_totals.clear();
        m_totalsOrder.clear();
    }

    const AgentRunRecord &m_record;
    const QList<SpawnedSubagentEntry> &m_spawned;
    qsizetype m_cursor = 0;
    QList<TimelineDisplayRow> m_rows;
    std::optional<GroupKind> m_groupKind;
    QStringList m_groupDetails;
    QSet<QString> m_groupKeys;
    std::optional<QDateTime> m_groupTimestamp;
    QHash<GroupKind, RunTimeline::SummaryAggregate> m_totals;
    QList<GroupKind> m_totalsOrder;
};

void pruneEditingRows(QList<TimelineDisplayRow> &rows)
{
    QSet<QString> edited;
    for (const TimelineDisplayRow &row : std::as_const(rows)) {
        if (row.text) {
            if (const auto line = RunTimelineText::parseEditedSummaryLine(*row.text))
                edited.insert(RunTimeline::fileNameOrPath(line->path).toLower());
        }
    }
    if (edited.isEmpty())
        return;
    rows.removeIf([&](const TimelineDisplayRow &row) {
        if (!row.text)
            return false;
        const auto name = RunTimelineText::editingFileName(*row.text);
        return name && edited.contains(name->toLower());
    });
}

bool isTerminalRow(const TimelineDisplayRow &row)
{
    return row.text && row.groupDetails.isEmpty() && !row.spawnedAgent
        && RunTimelineText::isTerminalActivityText(*row.text);
}

void flushTerminalRun(QList<TimelineDisplayRow> &run, QList<TimelineDisplayRow> &output)
{
    if (run.size() == 1)
        output.append(run.first());
    if (run.size() >= 2) {
        TimelineDisplayRow merged;
        merged.id = "terminal-group-"_L1 + run.first().id + u'-' + run.last().id;
        for (const TimelineDisplayRow &row : std::as_const(run)) {
            merged.terminalCommands += row.terminalCommands;
            merged.isLiveGroup = merged.isLiveGroup || row.isLiveGroup;
        }
        const qsizetype n = merged.terminalCommands.isEmpty() ? run.size() : merged.terminalCommands.size();
        merged.text = n == 1 ? u"Ran terminal command"_s : "Ran "_L1 + QString::number(n) + " terminal commands"_L1;
        merged.timestamp = run.last().timestamp;
        output.append(std::move(merged));
    }
    run.clear();
}

QList<TimelineDisplayRow> groupTerminalRows(const QList<TimelineDisplayRow> &rows)
{
    QList<TimelineDisplayRow> output;
    output.reserve(rows.size());
    QList<TimelineDisplayRow> run;
    for (const TimelineDisplayRow &row : rows) {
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

QList<TimelineItem> timelineItems(const AgentRunRecord &record, bool isLive)
{
    QList<const AgentRunLogEntry *> entries;
    entries.reserve(record.logEntries.size());
    for (const AgentRunLogEntry &entry : record.logEntries)
        entries.append(&entry);
    // Equal times keep the log's own order: stored times are whole seconds, and a second often
    // holds several steps.
    std::stable_sort(entries.begin(), entries.end(),
        [](const AgentRunLogEntry *a, const AgentRunLogEntry *b) { return a->timestamp < b->timestamp; });

    const QString summary = MessageText::stripWritingDirective(record.finalSummary).trimmed();
    const QString summaryKey = summary.isEmpty() ? QString() : MessageText::lowercasedWithoutWhitespace(summary);

    QList<TimelineItem> items;
    for (const AgentRunLogEntry *entry : std::as_const(entries)) {
        switch (entry->kind) {
        case AgentRunLogKind::Command: {
            const std::optional<QString> text = RunTimelineText::commandDisplayText(entry->text);
            if (!text)
                break;
            QStringList commands;
            if (const QString command = entry->text.trimmed();
                !command.isEmpty() && RunTimelineText::isTerminalActivityText(*text))
                commands.append(command);
            appendTimelineItem(items, { "c-"_L1 + entry->id, *text, entry->timestamp, commands });
            break;
        }
        case AgentRunLogKind::Stderr:
            if (record.status == AgentRunStatus::Failed && MessageText::isErrorLine(entry->text))
                appendTimelineItem(items, { "e-"_L1 + entry->id, u"Detected an error"_s, entry->timestamp, {} });
            break;
        case AgentRunLogKind::Milestone: {
            if (!summary.isEmpty()) {
                const QString stripped = MessageText::stripWritingDirective(entry->text).trimmed();
                if (!stripped.isEmpty()
                    && (MessageText::lowercasedWithoutWhitespace(stripped) == summaryKey
                        || MessageText::isNearDuplicateText(stripped, summary)))
                    break;
            }
            if (const auto text = RunTimelineText::milestoneDisplayText(entry->text))
                appendTimelineItem(items, { "m-"_L1 + entry->id, *text, entry->timestamp, {} });
            break;
        }
        case AgentRunLogKind::AssistantText:
            appendTimelineItem(
                items, { "tr-"_L1 + entry->id, entry->detailText.value_or(entry->text), entry->timestamp, {} });
            break;
        case AgentRunLogKind::Stdout:
        case AgentRunLogKind::Info:
            break;
        }
    }
    if (isLive && items.size() > liveItemLimit)
        items.remove(0, items.size() - liveItemLimit);
    return items;
}

QList<TimelineDisplayRow> buildTimelineRows(
    const AgentRunRecord &record, bool isLive, const QList<SpawnedSubagentEntry> &spawned)
{
    static const QList<SpawnedSubagentEntry> none;
    RowBuilder builder(record, isLive ? spawned : none);
    QList<TimelineDisplayRow> rows = builder.build(timelineItems(record, isLive), isLive);
    pruneEditingRows(rows);
    return groupTerminalRows(rows);
}

bool hasFinalSummary(const AgentRunRecord &record)
{
    return !MessageText::stripWritingDirective(record.finalSummary).trimmed().isEmpty();
}

QList<TimelineDisplayRow> visibleTimelineRows(const QList<TimelineDisplayRow> &rows, bool isLive, bool hasFinalSummary)
{
    if (isLive)
        return rows;
    if (hasFinalSummary)
        return {};
    QList<TimelineDisplayRow> visible;
    for (const TimelineDisplayRow &row : rows) {
        if (!row.groupDetails.isEmpty() || row.spawnedAgent || !row.text
            || !RunTimelineText::isNarrativeTimelineText(*row.text))
            visible.append(row);
    }
    return visible;
}

} // namespace RunTimelineRows
