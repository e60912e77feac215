#include "ui/conversation/run_card_presentation.h"

#include "model/agent_run_log_entry.h"
#include "ui/conversation/bubble_text.h"
#include "viewmodel/messages/run_card_model.h"

RunLogTailModel::RunLogTailModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void RunLogTailModel::setLog(QAbstractItemModel *log)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    setSourceModel(log);
    if (log) {
        connect(log, &QAbstractItemModel::rowsInserted, this, &RunLogTailModel::refresh);
        connect(log, &QAbstractItemModel::rowsRemoved, this, &RunLogTailModel::refresh);
        connect(log, &QAbstractItemModel::modelReset, this, &RunLogTailModel::refresh);
    }
    refresh();
}

void RunLogTailModel::setLimit(int limit)
{
    m_limit = limit;
    refresh();
}

bool RunLogTailModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_shown.contains(sourceRow);
}

// Worked out when rows come and go, not when a row changes: a streaming answer changes its own
// row's text many times a second and leaves the tail alone.
void RunLogTailModel::refresh()
{
    QSet<int> shown;
    const QAbstractItemModel *log = sourceModel();
    const QString answerKind = rawValue(AgentRunLogKind::AssistantText);
    for (int row = log ? log->rowCount() - 1 : -1; row >= 0 && shown.size() < m_limit; --row) {
        if (log->index(row, 0).data(RunCardModel::KindRole).toString() != answerKind)
            shown.insert(row);
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    invalidateRowsFilter();
}

RunCardPresentation::RunCardPresentation(QObject *parent)
    : QObject(parent)
    , m_logTail(new RunLogTailModel(this))
{ }

void RunCardPresentation::setCard(RunCardModel *card)
{
    if (m_card == card)
        return;
    if (m_card)
        disconnect(m_card, nullptr, this, nullptr);
    m_card = card;
    if (card)
        connect(card, &RunCardModel::cardChanged, this, &RunCardPresentation::presentationChanged);
    m_logTail->setLog(card);
    Q_EMIT cardChanged();
    Q_EMIT presentationChanged();
}

QString RunCardPresentation::headline() const
{
    return m_card ? BubbleText::runHeadline(m_card->status(), m_card->activity()) : QString();
}

bool RunCardPresentation::isRunning() const
{
    return m_card && m_card->status() == rawValue(AgentRunStatus::Running);
}

QString RunCardPresentation::answerText() const
{
    if (!m_card)
        return {};
    if (!isRunning() && !m_card->finalText().trimmed().isEmpty())
        return m_card->finalText();
    return m_card->narrative();
}
