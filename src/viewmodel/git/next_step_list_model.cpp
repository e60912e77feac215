#include "viewmodel/git/next_step_list_model.h"

NextStepListModel::NextStepListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    for (const GitHubNextStep step : allCases<GitHubNextStep>())
        m_rows.append({ step });
}

void NextStepListModel::update(GitHubNextStep selected, const GitActions::RepositoryState &state)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row next = m_rows.at(i);
        next.isAvailable = GitHubSheetRules::isStepAvailable(next.step, state);
        next.isSelected = next.step == selected;
        next.unavailableReason = GitHubSheetRules::unavailableReason(next.step, state).value_or(QString());
        if (next == m_rows.at(i))
            continue;
        m_rows[i] = next;
        Q_EMIT dataChanged(index(int(i)), index(int(i)), { IsAvailableRole, IsSelectedRole, UnavailableReasonRole });
    }
}

int NextStepListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NextStepListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case StepRole:
        return rawValue(row.step);
    case TitleRole:
        return GitHubSheetRules::title(row.step);
    case SymbolRole:
        return GitHubSheetRules::symbol(row.step);
    case IsAvailableRole:
        return row.isAvailable;
    case IsSelectedRole:
        return row.isSelected;
    case UnavailableReasonRole:
        return row.unavailableReason;
    default:
        return {};
    }
}

QHash<int, QByteArray> NextStepListModel::roleNames() const
{
    return { { StepRole, "step" }, { TitleRole, "title" }, { SymbolRole, "symbol" }, { IsAvailableRole, "isAvailable" },
        { IsSelectedRole, "isSelected" }, { UnavailableReasonRole, "unavailableReason" } };
}
