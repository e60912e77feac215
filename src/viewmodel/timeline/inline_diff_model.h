#pragma once

#include "model/git_diff_line.h"

#include <QAbstractListModel>
#include <QList>

// The lines of one inline diff under an open edited-file row, read-only. Roles: "lineId", "kind"
// ("context", "addition", "deletion", "omittedContext", "truncated"), "oldLineNumber" and
// "newLineNumber" (empty text when absent), "text", "remaining" (of a truncation notice).
class InlineDiffModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        LineIDRole = Qt::UserRole + 1,
        KindRole,
        OldLineNumberRole,
        NewLineNumberRole,
        TextRole,
        RemainingRole
    };

    explicit InlineDiffModel(QObject *parent = nullptr);

    // Replaces the lines when they differ (a diff is set whole; it never streams).
    void setLines(const QList<GitDiffLine> &lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<GitDiffLine> m_lines;
};
