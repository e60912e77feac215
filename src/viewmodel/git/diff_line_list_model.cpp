#include "viewmodel/git/diff_line_list_model.h"

#include "git/git_actions.h"
#include "model/raw_enum.h"
#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/git/diff_layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void DiffLineListModel::setLines(
    const QList<GitDiffLine> &lines, bool allowsActions, const QSet<QString> &inFlightLineIDs, bool isConflicted)
{
    QList<Row> next;
    next.reserve(lines.size());
    int longest = 0;
    bool stagedSeen = false;
    for (const GitDiffLine &line : lines) {
        const bool isStaged = GitActions::isStagedLine(line);
        next.append({ line.id, 0, line, allowsActions && line.actionPatchID.has_value(),
            inFlightLineIDs.contains(line.id), isStaged, isStaged && !stagedSeen,
            isConflicted && line.kind.type() != GitDiffLine::KindType::Deletion
                && DiffLayout::isConflictMarker(line.text) });
        stagedSeen = stagedSeen || isStaged;
        longest = std::max(longest, int(line.text.size()));
    }
    m_longestTextLength = longest;
    KeyedRows::apply(*this, m_rows, std::move(next));
}

std::optional<GitDiffLine> DiffLineListModel::line(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row).line;
}

int DiffLineListModel::firstActionRow() const
{
    const auto first = std::ranges::find_if(m_rows, &Row::hasActions);
    if (first == m_rows.cend())
        return m_rows.isEmpty() ? -1 : 0;
    return int(first - m_rows.cbegin());
}

int DiffLineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DiffLineListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LineIdRole:
        return row.id;
    case KindRole:
        return rawValue(row.line.kind.type());
    case OldLineNumberRole:
        return DiffLayout::lineNumberText(row.line.oldLineNumber);
    case NewLineNumberRole:
        return DiffLayout::lineNumberText(row.line.newLineNumber);
    case TextRole:
        return row.line.text;
    case TruncationTextRole:
        return row.line.kind.type() == GitDiffLine::KindType::Truncated
            ? DiffLayout::truncationText(row.line.kind.remaining())
            : QString();
    case OmittedTextRole:
        return row.line.kind.type() == GitDiffLine::KindType::OmittedContext
            ? DiffLayout::omittedText(row.line.kind.count())
            : QString();
    case HasActionsRole:
        return row.hasActions;
    case IsActionInFlightRole:
        return row.isActionInFlight;
    case IsStagedRole:
        return row.isStaged;
    case StartsStagedSectionRole:
        return row.startsStagedSection;
    case IsConflictMarkerRole:
        return row.isConflictMarker;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> DiffLineListModel::roleNames() const
{
    return {
        { LineIdRole, "lineId" },
        { KindRole, "kind" },
        { OldLineNumberRole, "oldLineNumber" },
        { NewLineNumberRole, "newLineNumber" },
        { TextRole, "text" },
        { TruncationTextRole, "truncationText" },
        { OmittedTextRole, "omittedText" },
        { HasActionsRole, "hasActions" },
        { IsActionInFlightRole, "isActionInFlight" },
        { IsStagedRole, "isStaged" },
        { StartsStagedSectionRole, "startsStagedSection" },
        { IsConflictMarkerRole, "isConflictMarker" },
        { RevisionRole, "revision" },
    };
}
