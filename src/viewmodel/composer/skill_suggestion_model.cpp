#include "viewmodel/composer/skill_suggestion_model.h"

#include "viewmodel/base/keyed_rows.h"

SkillSuggestionModel::SkillSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void SkillSuggestionModel::setRows(QList<SkillSuggestionRow> rows)
{
    const qsizetype before = m_rows.size();
    KeyedRows::apply(*this, m_rows, std::move(rows));
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

int SkillSuggestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SkillSuggestionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SkillSuggestionRow &row = m_rows.at(index.row());
    switch (role) {
    case SkillIdRole:
        return row.id;
    case DisplayNameRole:
        return row.displayName;
    case SummaryRole:
        return row.summary;
    case SourceLabelRole:
        return row.sourceLabel;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> SkillSuggestionModel::roleNames() const
{
    return {
        { SkillIdRole, "skillId" },
        { DisplayNameRole, "displayName" },
        { SummaryRole, "summary" },
        { SourceLabelRole, "sourceLabel" },
        { RevisionRole, "revision" },
    };
}
