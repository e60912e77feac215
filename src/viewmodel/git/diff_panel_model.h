#pragma once

#include "viewmodel/git/diff_file_list_model.h"
#include "viewmodel/git/diff_file_patch.h"
#include "viewmodel/git/git_view_client.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

// What the diff panel shows and which of its file rows are open. Rows open and close only here; a
// row's diff is asked for when it opens and again, while it stays open, whenever the file list or
// the loaded diffs change. Each file of the list has its patch here, for as long as it is listed.
class DiffPanelModel : public GitViewClient
{
    Q_OBJECT
    Q_PROPERTY(DiffFileListModel *files READ files CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(bool showsRefreshSpinner READ showsRefreshSpinner NOTIFY changed)
    Q_PROPERTY(bool showsBulkBar READ showsBulkBar NOTIFY changed)
    // Stage all; revert all has something to discard only outside the files in conflict.
    Q_PROPERTY(bool bulkActionsEnabled READ bulkActionsEnabled NOTIFY changed)
    Q_PROPERTY(bool revertAllEnabled READ revertAllEnabled NOTIFY changed)
    // Asked before revert all: how many files and lines it discards, and which files it leaves.
    Q_PROPERTY(QString revertAllQuestion READ revertAllQuestion NOTIFY changed)
    // Asked before stage all takes in files that still hold conflict markers; empty otherwise.
    Q_PROPERTY(QString stageAllQuestion READ stageAllQuestion NOTIFY changed)

public:
    enum class Body { Loading, NoRepository, NoLocalChanges, FileList };
    Q_ENUM(Body)

    explicit DiffPanelModel(QObject *parent = nullptr);

    DiffFileListModel *files() { return &m_files; }

    Body body() const;
    bool showsRefreshSpinner() const;
    bool showsBulkBar() const;
    bool bulkActionsEnabled() const;
    bool revertAllEnabled() const;
    QString revertAllQuestion() const;
    QString stageAllQuestion() const;
    const QSet<QString> &expandedPaths() const { return m_expandedPaths; }
    // The listed file's patch; null for a file the list does not hold.
    DiffFilePatch *patch(const QString &path) const { return m_patches.value(path); }

    // Opening a row asks for its diff; closing only closes it.
    Q_INVOKABLE void setExpanded(const QString &path, bool expanded);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void stageAll();
    Q_INVOKABLE void revertAll();

Q_SIGNALS:
    void changed();

protected:
    void attach(GitPanelViewModel *controller) override;

private:
    void followFiles();
    void keepOpenRowsCurrent();
    void updateFiles();
    // One patch for each displayed file, following the panel's controller; a file's patch goes with
    // its row.
    void keepPatches();

    DiffFileListModel m_files;
    QList<GitDiffFile> m_displayed;
    QSet<QString> m_expandedPaths;
    QHash<QString, DiffFilePatch *> m_patches; // owned
    // What the open rows were last loaded for: every file's path and the diffs' generation.
    QStringList m_seenPaths;
    quint64 m_seenGeneration = 0;
};
