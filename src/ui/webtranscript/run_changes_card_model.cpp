#include "ui/webtranscript/run_changes_card_model.h"

#include "model/agent_run_change_action.h"
#include "model/run_timeline_records.h"
#include "model/run_timeline_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isPresentAndNotBlank(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

} // namespace

RunChangesCardModel::RunChangesCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

RunChangesCardModel::~RunChangesCardModel() = default;

void RunChangesCardModel::setRun(const AgentRunValue &run)
{
    if (m_run == run)
        return;
    m_run = run;
    rebuild();
}

void RunChangesCardModel::setHost(TimelineHost *host)
{
    if (m_host == host)
        return;
    disconnect(m_hostConnection);
    m_host = host;
    if (m_host)
        m_hostConnection = connect(m_host, &TimelineHost::runDiffsChanged, this, &RunChangesCardModel::refreshDiffs);
    refreshDiffs();
    Q_EMIT inputsChanged();
}

void RunChangesCardModel::setInFlightAction(const QString &action)
{
    if (m_inFlightAction == action)
        return;
    m_inFlightAction = action;
    Q_EMIT inputsChanged();
}

void RunChangesCardModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const AgentRunRecord &run = *m_run.record;
    const qsizetype shown = std::min<qsizetype>(run.editedFiles.size(), shownFileLimit);
    for (qsizetype i = 0; i < shown; ++i) {
        Row row{ run.editedFiles[i], expansionKey(run, run.editedFiles[i]), nullptr };
        if (m_expanded.contains(row.expansionKey)) {
            row.lines = std::make_unique<InlineDiffModel>();
            row.lines->setLines(shownLines(row));
        }
        m_rows.push_back(std::move(row));
    }
    endResetModel();
    Q_EMIT inputsChanged();
}

void RunChangesCardModel::refreshDiffs()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        if (!row.lines)
            continue;
        row.lines->setLines(shownLines(row));
        Q_EMIT dataChanged(index(int(i)), index(int(i)), { DiffStateRole, DiffHeightRole });
    }
}

QList<GitDiffLine> RunChangesCardModel::shownLines(const Row &row) const
{
    if (!m_host)
        return {};
    const QList<GitDiffLine> lines = m_host->runFileDiffLines(m_run.record->runID, row.file.path);
    return lines.first(std::min<qsizetype>(lines.size(), shownDiffLineLimit));
}

RunChangesCardModel::DiffState RunChangesCardModel::diffState(const Row &row) const
{
    if (row.file.tooLargeToRenderInline)
        return DiffState::TooLarge;
    if (m_host && m_host->isRunFileDiffLoading(m_run.record->runID, row.file.path))
        return DiffState::Loading;
    if (!row.lines || row.lines->rowCount() == 0)
        return DiffState::Unavailable;
    return DiffState::Lines;
}

bool RunChangesCardModel::toggleInlineDiff(const QString &expansionKey)
{
    const auto found
        = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.expansionKey == expansionKey; });
    if (found == m_rows.end())
        return false;
    const int at = int(found - m_rows.begin());
    const bool opening = !m_expanded.contains(expansionKey);
    if (opening) {
        m_expanded.insert(expansionKey);
        found->lines = std::make_unique<InlineDiffModel>();
        found->lines->setLines(shownLines(*found));
        const AgentRunRecord &run = *m_run.record;
        if (m_host)
            m_host->loadRunFileDiff(run.runID, found->file.path, run.diffBaselineRef, run.diffFinalRef);
    } else {
        m_expanded.remove(expansionKey);
        found->lines.reset();
    }
    Q_EMIT dataChanged(index(at), index(at), { IsExpandedRole, DiffStateRole, DiffLinesRole, DiffHeightRole });
    return opening;
}

QString RunChangesCardModel::title() const
{
    return RunTimelineText::filesChangedText(summaryTotals(*m_run.record).files);
}

double RunChangesCardModel::additions() const
{
    return double(std::max<qint64>(0, summaryTotals(*m_run.record).additions));
}

double RunChangesCardModel::deletions() const
{
    return double(std::max<qint64>(0, summaryTotals(*m_run.record).deletions));
}

RunChangesCardModel::ActionControl RunChangesCardModel::actionControl() const
{
    return actionControlFor(*m_run.record, m_inFlightAction);
}

QString RunChangesCardModel::moreFilesText() const
{
    return moreFilesText(m_run.record->editedFiles.size());
}

int RunChangesCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RunChangesCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (Role(role)) {
    case ExpansionKeyRole:
        return row.expansionKey;
    case DisplayNameRole:
        return RunTimeline::fileNameOrPath(row.file.path);
    case FilePathRole:
        return row.file.path;
    case AdditionsRole:
        return std::max<qint64>(0, row.file.additions);
    case DeletionsRole:
        return std::max<qint64>(0, row.file.deletions);
    case IsExpandedRole:
        return m_expanded.contains(row.expansionKey);
    case DiffStateRole:
        return QVariant::fromValue(diffState(row));
    case DiffLinesRole:
        return QVariant::fromValue(static_cast<QObject *>(row.lines.get()));
    case DiffHeightRole:
        return diffHeight(row.lines ? row.lines->rowCount() : 0);
    }
    return {};
}

QHash<int, QByteArray> RunChangesCardModel::roleNames() const
{
    return { { ExpansionKeyRole, "expansionKey" }, { DisplayNameRole, "displayName" }, { AdditionsRole, "additions" },
        { DeletionsRole, "deletions" }, { IsExpandedRole, "isExpanded" }, { DiffStateRole, "diffState" },
        { DiffLinesRole, "diffLines" }, { DiffHeightRole, "diffHeight" }, { FilePathRole, "filePath" } };
}

AgentRunSummary RunChangesCardModel::summaryTotals(const AgentRunRecord &run)
{
    return run.fileSummary.files > 0 ? run.fileSummary : AgentRunSummary::fromEditedFiles(run.editedFiles);
}

bool RunChangesCardModel::canUndo(const AgentRunRecord &run)
{
    if (run.wereChangesUndone)
        return false;
    return isPresentAndNotBlank(run.diffBaselineRef)
        || (run.persistedPreEditSnapshotsByPath && !run.persistedPreEditSnapshotsByPath->isEmpty());
}

bool RunChangesCardModel::canRedo(const AgentRunRecord &run)
{
    return run.wereChangesUndone && isPresentAndNotBlank(run.diffFinalRef);
}

RunChangesCardModel::ActionControl RunChangesCardModel::actionControlFor(
    const AgentRunRecord &run, const QString &inFlightAction)
{
    if (inFlightAction == rawValue(AgentRunChangeAction::Redo))
        return ActionControl::Redoing;
    if (inFlightAction == rawValue(AgentRunChangeAction::Undo))
        return ActionControl::Undoing;
    if (canRedo(run))
        return ActionControl::Redo;
    if (canUndo(run))
        return ActionControl::Undo;
    return run.wereChangesUndone ? ActionControl::Undid : ActionControl::None;
}

QString RunChangesCardModel::expansionKey(const AgentRunRecord &run, const AgentRunEditedFile &file)
{
    return run.runID + u'|' + file.path;
}

QString RunChangesCardModel::moreFilesText(qsizetype editedFileCount)
{
    const qsizetype more = editedFileCount - shownFileLimit;
    if (more <= 0)
        return {};
    return u"+"_s + QString::number(more) + (more == 1 ? " more file"_L1 : " more files"_L1);
}

int RunChangesCardModel::diffHeight(qsizetype lineCount)
{
    const qsizetype shown = std::min<qsizetype>(lineCount, shownDiffLineLimit);
    return int(std::clamp<qsizetype>(shown * 18, 60, 220));
}
