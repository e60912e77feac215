#pragma once

#include "model/git_records.h"
#include "viewmodel/git/diff_line_list_model.h"
#include "viewmodel/git/git_view_client.h"

#include <QObject>

#include <optional>

// One file row of the diff panel: its copy button's state and, once loaded, its diff lines with
// their stage and revert actions. The diff panel's model makes one for each file of its list.
class DiffFilePatch : public GitViewClient
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(DiffLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(double boxHeight READ boxHeight NOTIFY changed)
    Q_PROPERTY(int longestTextLength READ longestTextLength NOTIFY changed)
    Q_PROPERTY(bool isCopyLoading READ isCopyLoading NOTIFY changed)
    Q_PROPERTY(bool isCopied READ isCopied NOTIFY changed)
    // Unmerged: its rows show the conflict markers and offer no actions.
    Q_PROPERTY(bool isConflicted READ isConflicted NOTIFY changed)
    // A rename in the index: its lines may be unchanged.
    Q_PROPERTY(bool isRenamed READ isRenamed NOTIFY changed)

public:
    enum class Content { Loading, Lines, NoDiff, Binary };
    Q_ENUM(Content)

    explicit DiffFilePatch(QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    DiffLineListModel *lines() { return &m_lines; }

    Content content() const;
    double boxHeight() const;
    int longestTextLength() const { return m_lines.longestTextLength(); }
    bool isCopyLoading() const;
    bool isCopied() const;
    bool isConflicted() const { return m_file && m_file->isConflicted; }
    bool isRenamed() const { return m_file && m_file->originalPath; }

    Q_INVOKABLE void copyDiff();
    // The change block of the line in that row.
    Q_INVOKABLE void stageLine(int row);
    Q_INVOKABLE void revertLine(int row);
    Q_INVOKABLE void unstageLine(int row);
    // What to ask before reverting the row's block, when that deletes the whole file (the block of
    // an untracked file); empty when the revert needs no question.
    Q_INVOKABLE QString revertQuestion(int row) const;
    // What the keyboard reaches: the row its focus starts on, and what a row offers.
    Q_INVOKABLE int firstActionRow() const { return m_lines.firstActionRow(); }
    Q_INVOKABLE bool hasActions(int row) const { return m_lines.hasActions(row); }
    Q_INVOKABLE bool isStagedRow(int row) const { return m_lines.isStaged(row); }

Q_SIGNALS:
    void filePathChanged();
    void changed();

protected:
    void attach(GitPanelViewModel *controller) override;

private:
    void update();
    QString copyKey() const;

    QString m_filePath;
    DiffLineListModel m_lines;
    bool m_isLoading = false;
    bool m_hasLines = false;
    std::optional<GitDiffFile> m_file; // as the file list has it
};
