#include "runs/run_edited_entries.h"

#include "model/plan_run_visibility.h"
#include "model/run_timeline_text.h"
#include "model/text_order.h"
#include "runs/edited_files.h"

#include <QSet>

using namespace Qt::StringLiterals;
using RunTimeline::EditedTimelineEntry;
using RunTimeline::TimelineRow;

namespace {

bool sameNameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0
        || (!localizedCaseInsensitivePrecedes(a, b) && !localizedCaseInsensitivePrecedes(b, a));
}

} // namespace

RunEditedEntries::RunEditedEntries(
    const AgentRunRecord &record, QList<AgentRunEditedFile> editedFiles, QList<TimelineRow> rows)
    : m_record(record)
    , m_editedFiles(std::move(editedFiles))
    , m_rows(std::move(rows))
{ }

QList<AgentRunEditedFile> RunEditedEntries::runEditedFiles(const AgentRunRecord &record)
{
    return record.editedFiles.isEmpty() ? EditedFiles::currentEditedFiles(record) : record.editedFiles;
}

AgentRunSummary RunEditedEntries::editedFilesSummary() const
{
    return AgentRunSummary::fromEditedFiles(m_editedFiles);
}

QList<EditedTimelineEntry> RunEditedEntries::editedTimelineEntries() const
{
    QList<EditedTimelineEntry> entries;
    entries.reserve(m_editedFiles.size());
    for (const AgentRunEditedFile &file : m_editedFiles) {
        entries.append({ "file-"_L1 + file.path, RunTimeline::fileNameOrPath(file.path),
            std::max<qint64>(0, file.additions), std::max<qint64>(0, file.deletions), file.path });
    }
    return entries;
}

bool RunEditedEntries::timelineHasEditedRows() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const TimelineRow &row) { return row.edited.has_value(); });
}

QList<EditedTimelineEntry> RunEditedEntries::listedEditedEntries() const
{
    if (timelineHasEditedRows())
        return {};
    QList<EditedTimelineEntry> entries = editedTimelineEntries();
    if (m_record.isPlanRun)
        entries.removeIf([](const EditedTimelineEntry &entry) { return entry.sourcePath->endsWith(".md"_L1); });
    return entries;
}

QList<EditedTimelineEntry> RunEditedEntries::unmentionedEditedEntries() const
{
    QSet<QString> mentioned;
    for (const TimelineRow &row : m_rows) {
        if (const auto name = RunTimelineText::editingFileName(row.text))
            mentioned.insert(name->toLower());
    }
    QList<EditedTimelineEntry> entries = listedEditedEntries();
    if (!mentioned.isEmpty())
        entries.removeIf(
            [&](const EditedTimelineEntry &entry) { return mentioned.contains(entry.fileName.toLower()); });
    return entries;
}

std::optional<EditedTimelineEntry> RunEditedEntries::editedEntryForEditingRow(const TimelineRow &row) const
{
    const auto name = RunTimelineText::editingFileName(row.text);
    if (!name)
        return std::nullopt;
    for (const EditedTimelineEntry &entry : listedEditedEntries()) {
        if (entry.fileName.compare(*name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

std::optional<AgentRunEditedFile> RunEditedEntries::editedFileForEntry(const EditedTimelineEntry &entry) const
{
    if (entry.sourcePath) {
        for (const AgentRunEditedFile &file : m_record.editedFiles) {
            if (file.path == *entry.sourcePath)
                return file;
        }
    }
    for (const AgentRunEditedFile &file : m_record.editedFiles) {
        if (sameNameIgnoringCase(RunTimeline::fileNameOrPath(file.path), entry.fileName))
            return file;
    }
    return std::nullopt;
}

std::optional<AgentRunEditedFile> RunEditedEntries::firstMarkdownEditedFile() const
{
    for (const AgentRunEditedFile &file : m_editedFiles) {
        if (file.path.endsWith(".md"_L1))
            return file;
    }
    return std::nullopt;
}

std::optional<QString> RunEditedEntries::resolvedPlanFilePath() const
{
    if (m_record.planFilePath) {
        if (QString path = m_record.planFilePath->trimmed(); !path.isEmpty())
            return path;
    }
    if (m_record.isPlanRun || m_record.hadPlanQuestions) {
        if (const auto file = firstMarkdownEditedFile())
            return file->path;
    }
    return std::nullopt;
}

bool RunEditedEntries::hasPlanFile() const
{
    const auto path = resolvedPlanFilePath();
    return path && !path->trimmed().isEmpty();
}

bool RunEditedEntries::isPlanLike() const
{
    return isPlanLikeRunRecord(m_record);
}

std::optional<QString> RunEditedEntries::planText(const std::optional<QString> &planFileContent) const
{
    if (planFileContent && !planFileContent->trimmed().isEmpty())
        return planFileContent;
    if (isPlanLike()) {
        if (QString summary = m_record.finalSummary.trimmed(); !summary.isEmpty())
            return summary;
    }
    return std::nullopt;
}

bool RunEditedEntries::showsPlanCard(
    const std::optional<QString> &planFileContent, bool isLive, const std::optional<QString> &latestPlanLikeRunID) const
{
    const auto text = planText(planFileContent);
    return text && !text->isEmpty() && isPlanLike() && !isLive
        && (!latestPlanLikeRunID || *latestPlanLikeRunID == m_record.runID);
}
