#include "ui/webtranscript/run_reasoning_card_model.h"

#include "model/agent_activity_label.h"
#include "model/message_text.h"
#include "ui/webtranscript/html/worked_separator_html.h"

#include <cmath>

using namespace Qt::StringLiterals;

RunReasoningCardModel::RunReasoningCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void RunReasoningCardModel::setRun(const AgentRunValue &run)
{
    if (m_run == run)
        return;
    m_run = run;
    rebuild();
}

void RunReasoningCardModel::setLive(bool live)
{
    if (m_isLive == live)
        return;
    m_isLive = live;
    rebuild();
}

void RunReasoningCardModel::setSpawnedSubagents(const SpawnedSubagentsValue &subagents)
{
    if (m_spawned == subagents)
        return;
    m_spawned = subagents;
    rebuild();
}

void RunReasoningCardModel::rebuild()
{
    beginResetModel();
    m_rows = ReasoningDisplayRows::buildReasoningDisplayRows(*m_run.record, isWorking(), m_spawned.subagents);
    endResetModel();
    Q_EMIT inputsChanged();
    Q_EMIT durationChanged();
}

bool RunReasoningCardModel::hasFinalSummary(const AgentRunRecord &run)
{
    return !MessageText::collapseRepeatedText(MessageText::stripWritingDirective(run.finalSummary)).trimmed().isEmpty();
}

bool RunReasoningCardModel::isWorking() const
{
    return m_isLive && !hasFinalSummary(*m_run.record);
}

QString RunReasoningCardModel::activityWord() const
{
    return isWorking() ? title(m_run.record->currentActivity) : QString();
}

void RunReasoningCardModel::setNow(const QDateTime &now)
{
    if (m_now == now)
        return;
    m_now = now;
    Q_EMIT durationChanged();
}

QString RunReasoningCardModel::workedDuration() const
{
    return workedDurationText(*m_run.record, isWorking(), m_isLive, m_now);
}

QString RunReasoningCardModel::workedDurationText(
    const AgentRunRecord &run, bool working, bool live, const QDateTime &now)
{
    std::optional<double> seconds = WorkedSeparatorHtml::workedSeconds(run, working, now);
    if (!seconds && live)
        seconds = WorkedSeparatorHtml::workedSeconds(run, true, now); // it has not ended yet
    return WorkedSeparatorHtml::workedLabelText(working, seconds);
}

bool RunReasoningCardModel::isExpanded(const WebRunReasoningDisplayRow &row) const
{
    if (row.details.isEmpty())
        return false;
    return m_expansionOverrides.value(row.id, row.isLive);
}

void RunReasoningCardModel::toggleRow(const QString &rowID)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id != rowID || m_rows[i].details.isEmpty())
            continue;
        m_expansionOverrides.insert(rowID, !isExpanded(m_rows[i]));
        Q_EMIT dataChanged(index(int(i)), index(int(i)), { IsExpandedRole });
        return;
    }
}

int RunReasoningCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RunReasoningCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WebRunReasoningDisplayRow &row = m_rows[index.row()];
    const std::optional<WebTranscriptSpawnedSubagent> &subagent = row.subagent;
    switch (Role(role)) {
    case RowIDRole:
        return row.id;
    case TextRole:
        return row.text;
    case DetailsRole:
        return row.details;
    case IsErrorRole:
        return row.isError;
    case SymbolNameRole:
        return row.symbolName.value_or(QString());
    case HasDetailsRole:
        return !row.details.isEmpty();
    case IsExpandedRole:
        return isExpanded(row);
    case SubagentIDRole:
        return subagent ? subagent->id : QString();
    case SubagentNicknameRole:
        return subagent ? subagent->nickname : QString();
    case SubagentAgentTypeRole:
        return subagent ? subagent->agentType : QString();
    case SubagentColorRole:
        return subagent ? subagent->colorHex : QString();
    case SubagentModelRole:
        return subagent ? subagent->modelDisplayName.value_or(QString()) : QString();
    case SubagentDescriptionRole:
        return subagent ? subagent->agentDescription.value_or(QString()) : QString();
    }
    return {};
}

QHash<int, QByteArray> RunReasoningCardModel::roleNames() const
{
    return { { RowIDRole, "rowID" }, { TextRole, "text" }, { DetailsRole, "details" }, { IsErrorRole, "isError" },
        { SymbolNameRole, "symbolName" }, { HasDetailsRole, "hasDetails" }, { IsExpandedRole, "isExpanded" },
        { SubagentIDRole, "subagentID" }, { SubagentNicknameRole, "subagentNickname" },
        { SubagentAgentTypeRole, "subagentAgentType" }, { SubagentColorRole, "subagentColor" },
        { SubagentModelRole, "subagentModel" }, { SubagentDescriptionRole, "subagentDescription" } };
}
