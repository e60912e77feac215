#include "viewmodel/timeline/timeline_row_presentation.h"

#include "model/run_timeline_text.h"
#include "runs/run_keys.h"
#include "viewmodel/timeline/timeline_row_text.h"

using namespace Qt::StringLiterals;
using RunTimeline::EditedTimelineEntry;
using RunTimeline::TimelineRow;

namespace TimelineRowPresentation {

namespace {

QString joinedKey(QStringView kind, const QString &id, const QString &name)
{
    return kind.toString() + u'|' + id + u'|' + name;
}

// An edited-file row: the label's values and, with a recorded file, its key, open state and diff.
Row editedRow(const QString &id, const EditedTimelineEntry &entry, const std::optional<AgentRunEditedFile> &file,
    QStringView keyKind, const Context &context)
{
    Row row;
    row.id = id;
    row.kind = Kind::EditedFile;
    row.fileName = entry.fileName;
    row.additions = std::max<qint64>(0, entry.additions);
    row.deletions = std::max<qint64>(0, entry.deletions);
    row.text = entry.fileName;
    if (!file)
        return row;
    row.canToggle = true;
    row.filePath = file->path;
    row.expansionKey = joinedKey(keyKind, id, keyKind == u"worked-fallback" ? entry.fileName : file->path);
    row.isOpen = context.state.expandedTimelineEditedFiles.contains(row.expansionKey);
    if (row.isOpen) {
        row.diffState = inlineDiffState(*file, context.record, context.diffs);
        if (row.diffState == InlineDiffState::Lines) {
            row.diffLines = context.diffs.linesByKey.value(RunKeys::trimmedPairKey(context.record.runID, file->path));
            if (row.diffLines.size() > inlineDiffLineLimit)
                row.diffLines.resize(inlineDiffLineLimit);
        }
    }
    return row;
}

Row groupRow(const TimelineRow &source, const Context &context)
{
    Row row;
    row.id = source.id;
    row.kind = source.isLiveGroup ? Kind::LiveGroup : Kind::FinishedGroup;
    row.text = source.text;
    row.symbol = TimelineRowText::timelineIconName(row.text);
    row.details = source.details;
    row.canToggle = source.collapseKey.has_value();
    row.isOpen = isGroupOpen(source, context.state);
    return row;
}

// The listed entry an "Editing <path>" row names: the one of that path, else the first of that file
// name (two edited files may share a name in different folders).
std::optional<EditedTimelineEntry> entryForEditingRow(
    const TimelineRow &source, const QList<EditedTimelineEntry> &listed, const Context &context)
{
    const QString path = source.text.trimmed().mid(QStringView(u"Editing ").size()).trimmed();
    for (const EditedTimelineEntry &entry : listed) {
        if (entry.sourcePath == path)
            return entry;
    }
    return context.entries.editedEntryForEditingRow(source);
}

std::optional<Row> editedRowForText(
    const TimelineRow &source, const QList<EditedTimelineEntry> &listed, const Context &context)
{
    if (RunTimelineText::editingFileName(source.text)) {
        if (const auto entry = entryForEditingRow(source, listed, context))
            return editedRow(
                source.id, *entry, context.entries.editedFileForEntry(*entry), u"timeline-fallback", context);
    }
    if (const auto &edited = source.edited) {
        const EditedTimelineEntry entry{ source.id, edited->path, edited->additions, edited->deletions, std::nullopt };
        return editedRow(source.id, entry, context.entries.editedFileForEntry(entry), u"timeline", context);
    }
    return std::nullopt;
}

Row presentRowWith(const TimelineRow &source, const Context &context, const QList<EditedTimelineEntry> &listed)
{
    if (source.spawnedIndex) {
        Row row;
        row.id = source.id;
        if (*source.spawnedIndex < 0 || *source.spawnedIndex >= context.spawned.size())
            return row;
        row.kind = Kind::SpawnedAgent;
        row.agent = context.spawned.at(*source.spawnedIndex);
        row.text = row.agent->nickname;
        return row;
    }
    if (!source.details.isEmpty())
        return groupRow(source, context);
    Row row;
    row.id = source.id;
    if (source.text.isEmpty())
        return row;
    // Text rows are "text-<entry id>-<lower-cased text>"; the text is compared in place, as a long
    // answer's row is presented again on every update.
    if (const qsizetype length = source.text.size(), cut = source.id.size() - length - 1;
        source.id.startsWith("text-"_L1) && cut > 5 && source.id.at(cut) == u'-'
        && QStringView(source.id).last(length).compare(source.text, Qt::CaseInsensitive) == 0)
        row.viewKey = source.id.first(cut);
    const QString display
        = TimelineRowText::timelineDisplayText(source.text, context.isLive && source.id == context.newestRowID);
    row.text = display;
    if (!source.terminalCommands.isEmpty()) {
        row.kind = Kind::TerminalCommands;
        row.terminalCommands = source.terminalCommands;
        row.canToggle = true;
        row.isOpen = context.state.expandedTerminalRows.contains(source.id);
        return row;
    }
    if (RunTimelineText::isSummarizingPhaseText(display)) {
        row.kind = Kind::FinalMessageDivider;
        return row;
    }
    if (auto edited = editedRowForText(source, listed, context))
        return *edited;
    row.applicationName = TimelineRowText::actionApplicationName(display);
    if (RunTimelineText::isNarrativeTimelineText(display)) {
        row.kind = Kind::Markdown;
        row.isLive = context.isLive;
        return row;
    }
    row.kind = Kind::Icon;
    row.symbol = TimelineRowText::timelineIconName(display);
    row.isWarning = row.symbol && *row.symbol == TimelineRowText::warningSymbol;
    return row;
}

} // namespace

bool isGroupOpen(const TimelineRow &row, const ViewState &state)
{
    if (row.isLiveGroup)
        return !(row.collapseKey && state.collapsedLiveTimelineGroups.contains(*row.collapseKey));
    return row.collapseKey && state.expandedTimelineGroups.contains(*row.collapseKey);
}

InlineDiffState inlineDiffState(const AgentRunEditedFile &file, const AgentRunRecord &record, const InlineDiffs &diffs)
{
    if (file.tooLargeToRenderInline)
        return InlineDiffState::TooLarge;
    const QString key = RunKeys::trimmedPairKey(record.runID, file.path);
    if (diffs.loadingKeys.contains(key))
        return InlineDiffState::Loading;
    if (!diffs.linesByKey.value(key).isEmpty())
        return InlineDiffState::Lines;
    return InlineDiffState::Unavailable;
}

QString inlineDiffTaskID(const AgentRunRecord &record, const QString &path)
{
    return QStringList{ record.runID, path, record.diffBaselineRef.value_or(QString()),
        record.diffFinalRef.value_or(QString()) }
        .join(u'|');
}

QList<Row> presentRows(const QList<TimelineRow> &rows, const Context &context)
{
    const QList<EditedTimelineEntry> listed = context.entries.listedEditedEntries();
    QList<Row> presented;
    presented.reserve(rows.size());
    for (const TimelineRow &row : rows)
        presented.append(presentRowWith(row, context, listed));
    return presented;
}

Row presentWorkedEntry(const EditedTimelineEntry &entry, const Context &context)
{
    Row row = editedRow(entry.id, entry, context.entries.editedFileForEntry(entry), u"worked-fallback", context);
    row.kind = Kind::WorkedEditedFile;
    return row;
}

} // namespace TimelineRowPresentation
