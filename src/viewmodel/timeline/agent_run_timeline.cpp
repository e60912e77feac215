#include "viewmodel/timeline/agent_run_timeline.h"

#include "messages/text_metrics.h"
#include "model/run_timeline_digest.h"
#include "model/run_timeline_rows.h"
#include "model/run_timeline_text.h"
#include "platform/background_job.h"
#include "runs/edited_files.h"
#include "runs/run_edited_entries.h"
#include "runs/run_timeline_cache.h"
#include "viewmodel/messages/plan_file_loader.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"

using namespace Qt::StringLiterals;
using TimelineRowPresentation::Row;

namespace {

constexpr std::chrono::milliseconds copiedStateDuration{ 1200 };

void toggle(QSet<QString> &set, const QString &key)
{
    if (!set.remove(key))
        set.insert(key);
}

} // namespace

AgentRunTimeline::AgentRunTimeline(QObject *parent)
    : QObject(parent)
    , m_rows(new TimelineRowModel(this))
    , m_thinkingRows(new TimelineRowModel(this))
{ }

AgentRunTimeline::~AgentRunTimeline() = default;

void AgentRunTimeline::setRun(const AgentRunValue &run)
{
    if (run.record == m_run.record && m_hasRefreshed)
        return;
    m_run = run;
    Q_EMIT runChanged();
    refresh();
}

void AgentRunTimeline::setHost(TimelineHost *host)
{
    if (host == m_host)
        return;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    delete m_planLoader;
    m_planLoader = nullptr;
    m_planLoadTaskID.clear();
    m_host = host;
    if (host) {
        m_planLoader = new PlanFileLoader(host->clock(), this);
        connect(m_planLoader, &PlanFileLoader::finished, this, &AgentRunTimeline::setPlanFileContent);
        for (const auto signal :
            { &TimelineHost::runsChanged, &TimelineHost::selectedThreadChanged, &TimelineHost::runDiffsChanged })
            connect(host, signal, this, &AgentRunTimeline::refresh);
        connect(host, &TimelineHost::planFileFoldersChanged, this, [this] {
            m_planLoadTaskID.clear(); // look again where the plan may now be found
            refresh();
        });
    }
    Q_EMIT hostChanged();
    refresh();
}

QString AgentRunTimeline::statusWord() const
{
    return rawValue(m_run.record->status);
}

QString AgentRunTimeline::activityWord() const
{
    return title(m_run.record->currentActivity);
}

QString AgentRunTimeline::fileBadgeText() const
{
    return RunTimelineText::filesChangedText(m_view.runSummary.files);
}

QList<AgentRunEditedFile> AgentRunTimeline::editedFiles() const
{
    const AgentRunRecord &record = *m_run.record;
    return record.editedFiles.isEmpty() ? m_snapshotFiles : record.editedFiles;
}

AgentRunTimeline::HostInputs AgentRunTimeline::hostInputs() const
{
    const AgentRunRecord &record = *m_run.record;
    if (!m_host)
        return {};
    return { m_host->isRunLive(record), m_host->spawnedSubagents(record), m_host->latestPlanLikeRunID(),
        m_host->isSuperseded(record.runID) };
}

void AgentRunTimeline::refresh()
{
    const bool initial = !m_hasRefreshed;
    m_hasRefreshed = true;
    const AgentRunRecord &record = *m_run.record;
    loadSnapshotEditedFiles();
    m_hostInputs = hostInputs();
    const bool live = m_hostInputs.live;
    const QList<RunTimeline::SpawnPoint> spawned = RunTimeline::spawnPoints(m_hostInputs.spawned);
    const QList<RunTimeline::TimelineRow> rows = RunTimelineCache::timelineRows(record, live, spawned);
    const bool hasFinalSummary = RunTimelineRows::hasFinalSummary(record);
    // A run still running that this window does not hold (another window's, or one read back from
    // its record) keeps its narration: it is all the answer there is so far.
    const bool keepsNarration = live || record.status == AgentRunStatus::Running;
    const QList<RunTimeline::TimelineRow> visible
        = RunTimelineRows::visibleTimelineRows(rows, keepsNarration, hasFinalSummary);
    const RunEditedEntries entries(record, editedFiles(), rows);
    const std::optional<QString> &latestPlanLikeRunID = m_hostInputs.latestPlanLikeRunID;

    View view;
    view.live = live;
    view.resolvedPlanFilePath = entries.resolvedPlanFilePath();
    view.hasPlanFile = entries.hasPlanFile();
    view.hidden = entries.isPlanLike() && m_hostInputs.superseded;
    view.showsRows = !visible.isEmpty();
    view.showsPlanCard = entries.showsPlanCard(m_planFileContent, live, latestPlanLikeRunID);
    if (view.showsPlanCard) {
        view.planText = entries.planText(m_planFileContent).value_or(QString());
        view.isLongPlan = TextMetrics::cachedUTF16Length(view.planText) >= longPlanLength;
    }
    // A finished run always shows its final answer, unless the plan card shows that very text.
    view.showsSummaryHeader
        = !live && hasFinalSummary && !(view.showsPlanCard && view.planText.trimmed() == record.finalSummary.trimmed());
    if (view.showsSummaryHeader)
        view.finalMessageText
            = RunTimelineDigest::finalMessageText(record, rows, RunTimelineCache::keyLogLines(record, live, spawned));
    view.runSummary = RunTimelineCache::runSummary(record, live, spawned);
    view.editedEntryCount = int(entries.editedTimelineEntries().size());
    const QList<RunTimeline::EditedTimelineEntry> unmentioned = entries.unmentionedEditedEntries();
    view.showsThinkingMenuItem = !live && (!rows.isEmpty() || !unmentioned.isEmpty());

    if (!initial && view.resolvedPlanFilePath != m_view.resolvedPlanFilePath)
        m_isPlanCardExpanded = false;
    const bool viewChanged = view != m_view;
    m_view = std::move(view);

    const TimelineRowPresentation::InlineDiffs diffs = [this] {
        TimelineRowPresentation::InlineDiffs held;
        if (m_host) {
            held.linesByKey = m_host->runDiffLinesByKey();
            held.loadingKeys = m_host->runDiffLoadingKeys();
        }
        return held;
    }();
    const QString newestRowID = rows.isEmpty() ? QString() : rows.constLast().id;
    const TimelineRowPresentation::Context context{ record, m_hostInputs.spawned, live, newestRowID, entries, m_state,
        diffs };
    QList<Row> presented = TimelineRowPresentation::presentRows(visible, context);
    requestUnavailableDiffs(presented);
    m_rows->setRows(std::move(presented));
    if (m_showsReasoningPanel)
        presentThinkingRows(rows, context, entries);
    else
        m_thinkingRows->setRows({});

    restartPlanLoad(m_view.resolvedPlanFilePath);
    if (viewChanged)
        Q_EMIT changed();
}

void AgentRunTimeline::presentThinkingRows(const QList<RunTimeline::TimelineRow> &rows,
    const TimelineRowPresentation::Context &context, const RunEditedEntries &entries)
{
    QList<Row> presented = TimelineRowPresentation::presentRows(rows, context);
    for (const RunTimeline::EditedTimelineEntry &entry : entries.unmentionedEditedEntries())
        presented.append(TimelineRowPresentation::presentWorkedEntry(entry, context));
    requestUnavailableDiffs(presented);
    m_thinkingRows->setRows(std::move(presented));
}

void AgentRunTimeline::requestUnavailableDiffs(const QList<Row> &rows)
{
    if (!m_host)
        return;
    const AgentRunRecord &record = *m_run.record;
    for (const Row &row : rows) {
        if (row.diffState != TimelineRowPresentation::InlineDiffState::Unavailable || !row.filePath)
            continue;
        const QString task = TimelineRowPresentation::inlineDiffTaskID(record, *row.filePath);
        if (m_requestedDiffTasks.contains(task))
            continue;
        m_requestedDiffTasks.insert(task);
        m_host->loadRunFileDiff(record.runID, *row.filePath, record.diffBaselineRef, record.diffFinalRef);
    }
}

void AgentRunTimeline::restartPlanLoad(const std::optional<QString> &planFilePath)
{
    if (!m_host)
        return;
    const AgentRunRecord &record = *m_run.record;
    const QString taskID = planLoadTaskID(planFilePath, record.status, m_view.live, m_host->selectedThreadID());
    if (taskID == m_planLoadTaskID)
        return;
    m_planLoadTaskID = taskID;
    if (!planFilePath) {
        m_planLoader->cancel();
        setPlanFileContent(std::nullopt);
        return;
    }
    m_planLoader->start({ *planFilePath, m_host->planFileSearch(record.runID), m_view.live });
}

void AgentRunTimeline::loadSnapshotEditedFiles()
{
    const AgentRunRecord &record = *m_run.record;
    if (!record.editedFiles.isEmpty() || !record.persistedPreEditSnapshotsByPath
        || record.persistedPreEditSnapshotsByPath->isEmpty())
        return;
    // The files on disk change while the run edits them: read again when the run moves on.
    const QString key = QStringList{ record.id, rawValue(record.status), QString::number(record.logEntries.size()),
        QString::number(record.persistedPreEditSnapshotsByPath->size()) }
                            .join(u'|');
    if (key == m_snapshotFilesKey)
        return;
    m_snapshotFilesKey = key;
    const quint64 generation = ++m_snapshotGeneration;
    BackgroundJob::runPooled(
        this, [record] { return EditedFiles::currentEditedFiles(record); },
        [this, generation](const QList<AgentRunEditedFile> &files) {
            if (generation != m_snapshotGeneration || files == m_snapshotFiles)
                return;
            m_snapshotFiles = files;
            refresh();
        });
}

void AgentRunTimeline::setPlanFileContent(const std::optional<QString> &content)
{
    if (content == m_planFileContent)
        return;
    m_planFileContent = content;
    refresh();
    Q_EMIT changed(); // the copy text follows the plan even when no section changes
}

void AgentRunTimeline::setShowsReasoningPanel(bool shows)
{
    if (shows == m_showsReasoningPanel)
        return;
    m_showsReasoningPanel = shows;
    Q_EMIT changed();
    refresh();
}

void AgentRunTimeline::setHasCopiedSummary(bool copied)
{
    if (copied == m_hasCopiedSummary)
        return;
    m_hasCopiedSummary = copied;
    Q_EMIT changed();
}

void AgentRunTimeline::toggleGroup(const QString &rowID)
{
    const AgentRunRecord &record = *m_run.record;
    const bool live = m_view.live;
    const QList<RunTimeline::TimelineRow> rows = RunTimelineCache::timelineRows(record, live,
        m_host ? RunTimeline::spawnPoints(m_host->spawnedSubagents(record)) : QList<RunTimeline::SpawnPoint>{});
    for (const RunTimeline::TimelineRow &row : rows) {
        if (row.id != rowID || row.details.isEmpty())
            continue;
        if (!row.collapseKey)
            return;
        toggle(
            row.isLiveGroup ? m_state.collapsedLiveTimelineGroups : m_state.expandedTimelineGroups, *row.collapseKey);
        return refresh();
    }
}

void AgentRunTimeline::toggleTerminalRow(const QString &rowID)
{
    toggle(m_state.expandedTerminalRows, rowID);
    refresh();
}

void AgentRunTimeline::toggleInlineDiff(const QString &expansionKey, const QString &filePath)
{
    if (expansionKey.isEmpty() || filePath.isEmpty())
        return;
    if (m_state.expandedTimelineEditedFiles.remove(expansionKey))
        return refresh();
    m_state.expandedTimelineEditedFiles.insert(expansionKey);
    const AgentRunRecord &record = *m_run.record;
    if (m_host) {
        m_requestedDiffTasks.insert(TimelineRowPresentation::inlineDiffTaskID(record, filePath));
        m_host->loadRunFileDiff(record.runID, filePath, record.diffBaselineRef, record.diffFinalRef);
    }
    refresh();
}

void AgentRunTimeline::togglePlanCardExpanded()
{
    m_isPlanCardExpanded = !m_isPlanCardExpanded;
    Q_EMIT changed();
}

QString AgentRunTimeline::summaryCopyText() const
{
    return summaryCopyText(*m_run.record, editedFiles(), m_view.hasPlanFile, m_planFileContent);
}

void AgentRunTimeline::copySummary()
{
    const QString text = summaryCopyText().trimmed();
    if (text.isEmpty() || !m_host || !m_host->copyToPasteboard(text, u"Copied run summary"_s))
        return;
    setHasCopiedSummary(true);
    // Each copy runs its own timer: the first to end clears the copied state.
    m_host->clock().singleShot(copiedStateDuration, this, [this] { setHasCopiedSummary(false); });
}

QString AgentRunTimeline::summaryCopyText(const AgentRunRecord &record, const QList<AgentRunEditedFile> &editedFiles,
    bool hasPlanFile, const std::optional<QString> &planFileContent)
{
    if (hasPlanFile && planFileContent) {
        if (QString plan = planFileContent->trimmed(); !plan.isEmpty())
            return plan;
    }
    QStringList paragraphs;
    if (QString summary = record.finalSummary.trimmed(); !summary.isEmpty())
        paragraphs.append(summary);
    if (!hasPlanFile && !editedFiles.isEmpty()) {
        const auto count = [](qint64 value) { return QString::number(std::max<qint64>(0, value)); };
        QStringList lines;
        if (const AgentRunSummary summary = AgentRunSummary::fromEditedFiles(editedFiles); summary.files > 0)
            lines.append(RunTimelineText::filesChangedText(summary.files) + " (+"_L1 + count(summary.additions)
                + " -"_L1 + count(summary.deletions) + u')');
        for (const AgentRunEditedFile &file : editedFiles)
            lines.append("Edited "_L1 + file.path + " +"_L1 + count(file.additions) + " -"_L1 + count(file.deletions));
        paragraphs.append(lines.join(u'\n'));
    }
    return paragraphs.join("\n\n"_L1);
}

QString AgentRunTimeline::planLoadTaskID(const std::optional<QString> &planFilePath, AgentRunStatus status, bool isLive,
    const std::optional<QString> &selectedThreadID)
{
    return QStringList{ planFilePath.value_or(QString()), rawValue(status), isLive ? u"live"_s : u"idle"_s,
        selectedThreadID.value_or(QString()) }
        .join(u'|');
}
