#include "viewmodel/git/diff_file_patch.h"

#include "git/git_actions.h"
#include "git/run_file_diffs.h"
#include "viewmodel/git/diff_layout.h"

#include <algorithm>

DiffFilePatch::DiffFilePatch(QObject *parent)
    : GitViewClient(parent)
{ }

void DiffFilePatch::attach(GitPanelViewModel *controller)
{
    if (controller) {
        connect(controller, &GitPanelViewModel::diffLinesChanged, this, &DiffFilePatch::update);
        connect(controller, &GitPanelViewModel::repositoryChanged, this, &DiffFilePatch::update);
        connect(controller, &GitPanelViewModel::actionsInFlightChanged, this, &DiffFilePatch::update);
        connect(controller, &GitPanelViewModel::copyKeysChanged, this, &DiffFilePatch::changed);
    }
    update();
}

void DiffFilePatch::setFilePath(const QString &path)
{
    if (m_filePath == path)
        return;
    m_filePath = path;
    update();
    Q_EMIT filePathChanged();
}

DiffFilePatch::Content DiffFilePatch::content() const
{
    static_assert(int(Content::Binary) == int(DiffLayout::PatchContent::Binary));
    return static_cast<Content>(DiffLayout::patchContent(m_isLoading, m_hasLines, m_file && m_file->isBinary));
}

double DiffFilePatch::boxHeight() const
{
    return DiffLayout::diffBoxHeight(m_lines.rowCount());
}

QString DiffFilePatch::copyKey() const
{
    return RunFileDiffs::diffCopyKey(m_filePath, std::nullopt);
}

bool DiffFilePatch::isCopyLoading() const
{
    return controller() && controller()->state().diffCopyLoadingKeys.contains(copyKey());
}

bool DiffFilePatch::isCopied() const
{
    return controller() && controller()->state().diffCopiedKeys.contains(copyKey());
}

void DiffFilePatch::copyDiff()
{
    if (controller())
        controller()->copyGitFileDiff(m_filePath);
}

void DiffFilePatch::stageLine(int row)
{
    if (const auto line = m_lines.line(row); line && controller())
        controller()->stageGitLine(m_filePath, *line);
}

void DiffFilePatch::revertLine(int row)
{
    if (const auto line = m_lines.line(row); line && controller())
        controller()->revertGitLine(m_filePath, *line);
}

void DiffFilePatch::unstageLine(int row)
{
    if (const auto line = m_lines.line(row); line && controller())
        controller()->unstageGitLine(m_filePath, *line);
}

QString DiffFilePatch::revertQuestion(int row) const
{
    const auto line = m_lines.line(row);
    if (!line || !m_file || !m_file->isUntracked || GitActions::isStagedLine(*line))
        return {};
    return GitActions::revertWholeFileQuestion(*m_file);
}

void DiffFilePatch::update()
{
    QList<GitDiffLine> lines;
    QSet<QString> inFlight;
    m_isLoading = false;
    m_file.reset();
    if (controller()) {
        const GitRepositoryView &state = controller()->state();
        lines = state.diffLinesByFile.value(m_filePath);
        m_isLoading = state.patchLoadingPaths.contains(m_filePath);
        if (const auto file = std::ranges::find(state.diffFiles, m_filePath, &GitDiffFile::path);
            file != state.diffFiles.cend())
            m_file = *file;
        for (const GitDiffLine &line : std::as_const(lines)) {
            if (controller()->isGitLineActionInFlight(m_filePath, line))
                inFlight.insert(line.id);
        }
    }
    m_hasLines = !lines.isEmpty();
    m_lines.setLines(lines, true, inFlight, isConflicted());
    Q_EMIT changed();
}
