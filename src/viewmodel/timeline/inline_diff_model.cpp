#include "viewmodel/timeline/inline_diff_model.h"

using namespace Qt::StringLiterals;

InlineDiffModel::InlineDiffModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void InlineDiffModel::setLines(const QList<GitDiffLine> &lines)
{
    if (lines == m_lines)
        return;
    const bool countChanges = lines.size() != m_lines.size();
    beginResetModel();
    m_lines = lines;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int InlineDiffModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant InlineDiffModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GitDiffLine &line = m_lines.at(index.row());
    const auto number = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); };
    switch (role) {
    case LineIDRole:
        return line.id;
    case KindRole:
        return rawValue(line.kind.type());
    case OldLineNumberRole:
        return number(line.oldLineNumber);
    case NewLineNumberRole:
        return number(line.newLineNumber);
    case TextRole:
        return line.text;
    case RemainingRole:
        return line.kind.remaining();
    default:
        return {};
    }
}

QHash<int, QByteArray> InlineDiffModel::roleNames() const
{
    return { { LineIDRole, "lineId" }, { KindRole, "kind" }, { OldLineNumberRole, "oldLineNumber" },
        { NewLineNumberRole, "newLineNumber" }, { TextRole, "text" }, { RemainingRole, "remaining" } };
}
