#pragma once

#include "model/git_diff_line.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The lines of one file's diff as DiffLineRowView draws them, by line id. Any view that shows diff
// lines fills one with setLines(); only the diff panel gives its lines actions.
class DiffLineListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        KindRole, // "context", "addition", "deletion", "omittedContext", "truncated"
        OldLineNumberRole, // text; empty without a number
        NewLineNumberRole,
        TextRole,
        TruncationTextRole, // "Diff truncated (<n> more lines)" for the truncation row
        OmittedTextRole, // "<n> unchanged lines" for the rows between hunks
        HasActionsRole, // the row offers stage and revert, or unstage when staged
        IsActionInFlightRole,
        IsStagedRole, // the row belongs to the file's staged diff, shown after the unstaged one
        StartsStagedSectionRole, // the first row of the staged diff
        IsConflictMarkerRole, // one of git's markers, in the lines of a file in conflict

        RevisionRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // `allowsActions`: lines with a block patch offer stage and revert. `inFlightLineIDs`: the lines
    // whose stage or revert runs. `isConflicted`: the lines are a file in conflict, whose markers
    // are marked.
    void setLines(const QList<GitDiffLine> &lines, bool allowsActions, const QSet<QString> &inFlightLineIDs = {},
        bool isConflicted = false);
    // The line shown in the row; none for a row out of range.
    std::optional<GitDiffLine> line(int row) const;
    // Whether the row offers its block's actions, and whether that block is staged (false out of range).
    bool hasActions(int row) const { return row >= 0 && row < m_rows.size() && m_rows.at(row).hasActions; }
    bool isStaged(int row) const { return row >= 0 && row < m_rows.size() && m_rows.at(row).isStaged; }
    // The first row with actions; the first row when none has any, -1 without rows.
    int firstActionRow() const;
    // The most characters of any line's text, for the width of the rows.
    int longestTextLength() const { return m_longestTextLength; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct KeyedRows;
    struct Row {
        QString id;
        int revision = 0;
        GitDiffLine line;
        bool hasActions = false;
        bool isActionInFlight = false;
        bool isStaged = false;
        bool startsStagedSection = false;
        bool isConflictMarker = false;
        bool operator==(const Row &) const = default;
    };
    QList<Row> m_rows;
    int m_longestTextLength = 0;
};
