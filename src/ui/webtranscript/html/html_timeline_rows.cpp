#include "ui/webtranscript/html/html_timeline_rows.h"

#include "model/json_date.h"
#include "model/timeline_text.h"
#include "runs/run_timeline_text.h"
#include "ui/webtranscript/html/command_summaries.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace HtmlTimelineRows {

namespace {

QString counted(qint64 count, QLatin1StringView singular, QLatin1StringView plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

// The exploration group of one build.
struct ExplorationGroup {
    qint64 fileCount = 0;
    qint64 searchCount = 0;
    QStringList details;
    std::optional<QDateTime> timestamp;
    qsizetype logPosition = -1;
    bool isLive = false;

    bool isEmpty() const { return fileCount == 0 && searchCount == 0 && details.isEmpty(); }

    // A group holds a few details: comparing with each is cheaper than keeping their keys.
    void addDetail(const QString &detail)
    {
        if (!details.isEmpty()) {
            const QString key = TimelineText::timelineDedupKey(detail);
            for (const QString &seen : std::as_const(details)) {
                if (TimelineText::hasTimelineDedupKey(seen, key))
                    return;
            }
        }
        details.append(detail);
    }

    void close(bool live, QList<HTMLTimelineRow> &rows)
    {
        if (!isEmpty()) {
            HTMLTimelineRow row;
            if (fileCount == 1 && searchCount == 0 && details.size() == 1
                && details.first().startsWith("read "_L1, Qt::CaseInsensitive)) {
                row.text = (live ? "Reading "_L1 : "Read "_L1) + details.first().sliced(5);
            } else {
                row.text = explorationGroupTitle(fileCount, searchCount, live);
                row.details = details;
            }
            row.isLiveGroup = live;
            row.timestamp = timestamp.value_or(JsonDate::distantPast());
            row.logPosition = logPosition;
            rows.append(std::move(row));
        }
        *this = {};
    }
};

HTMLTimelineRow spawnRow(const WebTranscriptSpawnedSubagent &subagent, qsizetype logPosition)
{
    HTMLTimelineRow row;
    row.text = "Spawned "_L1 + subagent.nickname + " ("_L1 + subagent.agentType + u')';
    row.timestamp = subagent.createdAt;
    row.logPosition = logPosition;
    row.leadingSubagent = subagent;
    return row;
}

void pruneEditingRows(QList<HTMLTimelineRow> &rows)
{
    QSet<QString> edited;
    for (const HTMLTimelineRow &row : std::as_const(rows)) {
        if (row.details.isEmpty()) {
            if (const auto summary = CommandSummaries::parseEditedSummary(row.text))
                edited.insert(summary->fileName.toLower());
        }
    }
    if (edited.isEmpty())
        return;
    rows.removeIf([&](const HTMLTimelineRow &row) {
        if (!row.details.isEmpty())
            return false;
        const auto name = RunTimelineText::editingFileName(row.text);
        return name && edited.contains(name->toLower());
    });
}

bool isTerminalRow(const HTMLTimelineRow &row)
{
    return row.details.isEmpty() && !row.isError && RunTimelineText::isTerminalActivityText(row.text);
}

} // namespace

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

QList<HTMLTimelineRow> buildTimelineRows(
    const QList<HTMLTimelineItem> &items, bool isLive, QList<WebTranscriptSpawnedSubagent> spawnedSubagents)
{
    TranscriptOrderings::orderSpawnedSubagents(spawnedSubagents);
    qsizetype next = 0;
    QList<HTMLTimelineRow> rows;
    ExplorationGroup group;

    for (const HTMLTimelineItem &item : items) {
        if (next < spawnedSubagents.size()) {
            group.close(false, rows);
            while (next < spawnedSubagents.size() && spawnedSubagents[next].createdAt <= item.timestamp)
                rows.append(spawnRow(spawnedSubagents[next++], item.logPosition));
        }
        const QString text = item.text.trimmed();
        if (text.isEmpty())
            continue;
        if (RunTimelineText::isLivePhaseText(text)) {
            const QString lower = text.toLower();
            if (lower == "thinking"_L1 || lower == "summarizing"_L1 || lower == "exploring"_L1)
                continue;
        }
        if (const auto summary = RunTimelineText::parseExplorationSummary(text)) {
            (summary->kind == RunTimeline::GroupKind::File ? group.fileCount : group.searchCount) += summary->count;
            group.isLive = group.isLive || summary->isLive;
            group.timestamp = item.timestamp;
            group.logPosition = item.logPosition;
        } else if (const auto target = RunTimelineText::readingTarget(text)) {
            group.addDetail("Read "_L1 + *target);
            ++group.fileCount;
            group.timestamp = item.timestamp;
            group.logPosition = item.logPosition;
        } else if (const auto line = RunTimelineText::searchedForText(text)) {
            group.addDetail(*line);
            ++group.searchCount;
            group.timestamp = item.timestamp;
            group.logPosition = item.logPosition;
        } else {
            group.close(false, rows);
            HTMLTimelineRow row;
            row.text = text;
            row.terminalCommands = item.terminalCommands;
            row.isError = item.isError;
            row.timestamp = item.timestamp;
            row.logPosition = item.logPosition;
            rows.append(std::move(row));
        }
    }
    group.close(isLive || group.isLive, rows);
    const qsizetype end = items.isEmpty() ? 0 : items.constLast().logPosition + 1;
    while (next < spawnedSubagents.size())
        rows.append(spawnRow(spawnedSubagents[next++], end));
    pruneEditingRows(rows);
    return mergeTerminalCommandRows(rows);
}

QList<HTMLTimelineRow> mergeTerminalCommandRows(const QList<HTMLTimelineRow> &rows)
{
    QList<HTMLTimelineRow> output;
    output.reserve(rows.size());
    QList<HTMLTimelineRow> pending;
    for (const HTMLTimelineRow &row : rows) {
        if (isTerminalRow(row)) {
            pending.append(row);
            continue;
        }
        appendMergedTerminalRows(pending, output);
        output.append(row);
    }
    appendMergedTerminalRows(pending, output);
    return output;
}

void appendMergedTerminalRows(QList<HTMLTimelineRow> &pending, QList<HTMLTimelineRow> &output)
{
    if (pending.size() == 1)
        output.append(pending.first());
    if (pending.size() >= 2) {
        HTMLTimelineRow merged;
        for (const HTMLTimelineRow &row : std::as_const(pending)) {
            merged.terminalCommands += row.terminalCommands;
            merged.isLiveGroup = merged.isLiveGroup || row.isLiveGroup;
        }
        const qsizetype n = merged.terminalCommands.isEmpty() ? pending.size() : merged.terminalCommands.size();
        merged.text = n == 1 ? u"Ran terminal command"_s : "Ran "_L1 + QString::number(n) + " terminal commands"_L1;
        merged.timestamp = pending.last().timestamp;
        merged.logPosition = pending.last().logPosition;
        output.append(std::move(merged));
    }
    pending.clear();
}

} // namespace HtmlTimelineRows
