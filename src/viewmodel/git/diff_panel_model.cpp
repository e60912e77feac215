#include "viewmodel/git/diff_panel_model.h"

#include "git/git_actions.h"
#include "viewmodel/git/diff_layout.h"

namespace {

QStringList pathsOf(const QList<GitDiffFile> &files)
{
    QStringList paths;
    paths.reserve(files.size());
    for (const GitDiffFile &file : files)
        paths.append(file.path);
    return paths;
}

} // namespace

DiffPanelModel::DiffPanelModel(QObject *parent)
    : GitViewClient(parent)
{ }

void DiffPanelModel::attach(GitPanelViewModel *controller)
{
    m_expandedPaths.clear();
    for (DiffFilePatch *patch : std::as_const(m_patches))
        patch->setController(controller);
    if (controller) {
        connect(controller, &GitPanelViewModel::repositoryChanged, this, &DiffPanelModel::followFiles);
        connect(
            controller, &GitPanelViewModel::diffContentRefreshGenerationChanged, this, &DiffPanelModel::followFiles);
        connect(controller, &GitPanelViewModel::loadingChanged, this, &DiffPanelModel::changed);
        connect(controller, &GitPanelViewModel::actionsInFlightChanged, this, &DiffPanelModel::changed);
        m_seenPaths = pathsOf(controller->state().diffFiles);
        m_seenGeneration = controller->state().diffContentRefreshGeneration;
    }
    updateFiles();
    Q_EMIT changed();
}

DiffPanelModel::Body DiffPanelModel::body() const
{
    if (!controller())
        return Body::NoRepository;
    const auto body = DiffLayout::panelBody(
        controller()->state().isLoadingGitData, controller()->hasRepository(), !m_displayed.isEmpty());
    static_assert(int(Body::FileList) == int(DiffLayout::PanelBody::FileList));
    return static_cast<Body>(body);
}

bool DiffPanelModel::showsRefreshSpinner() const
{
    return controller()
        && DiffLayout::showsRefreshSpinner(controller()->state().isLoadingGitData, !m_displayed.isEmpty());
}

bool DiffPanelModel::showsBulkBar() const
{
    return controller() && controller()->hasRepository();
}

bool DiffPanelModel::bulkActionsEnabled() const
{
    return controller()
        && DiffLayout::areBulkActionsEnabled(
            controller()->state().isApplyingBulkAction, controller()->state().unstagedSummary.files);
}

bool DiffPanelModel::revertAllEnabled() const
{
    return controller()
        && DiffLayout::areBulkActionsEnabled(
            controller()->state().isApplyingBulkAction, controller()->state().revertableSummary.files);
}

QString DiffPanelModel::revertAllQuestion() const
{
    return controller()
        ? GitActions::revertAllQuestion(controller()->state().revertableSummary, controller()->state().diffFiles)
        : QString();
}

QString DiffPanelModel::stageAllQuestion() const
{
    return controller() ? GitActions::stageAllQuestion(controller()->state().diffFiles) : QString();
}

void DiffPanelModel::setExpanded(const QString &path, bool expanded)
{
    if (expanded == m_expandedPaths.contains(path))
        return;
    if (expanded)
        m_expandedPaths.insert(path);
    else
        m_expandedPaths.remove(path);
    updateFiles();
    if (expanded && controller())
        controller()->loadGitFileDiff(path);
}

void DiffPanelModel::reload()
{
    if (controller())
        controller()->refreshGitState();
}

void DiffPanelModel::stageAll()
{
    if (controller())
        controller()->stageAll();
}

void DiffPanelModel::revertAll()
{
    if (controller())
        controller()->revertAllUnstaged();
}

void DiffPanelModel::followFiles()
{
    const QStringList paths = pathsOf(controller()->state().diffFiles);
    const quint64 generation = controller()->state().diffContentRefreshGeneration;
    const bool reloadOpenRows = paths != m_seenPaths || generation != m_seenGeneration;
    m_seenPaths = paths;
    m_seenGeneration = generation;
    m_displayed = controller()->state().diffFiles;
    // A row whose file left the list is closed; should it come back, it comes back closed.
    m_expandedPaths = DiffLayout::keptExpandedPaths(m_expandedPaths, m_displayed);
    keepPatches();
    Q_EMIT changed();
    if (reloadOpenRows)
        keepOpenRowsCurrent();
}

void DiffPanelModel::keepOpenRowsCurrent()
{
    const QSet<QString> open = m_expandedPaths;
    for (const QString &path : open)
        controller()->loadGitFileDiff(path);
}

void DiffPanelModel::updateFiles()
{
    m_displayed = controller() ? controller()->state().diffFiles : QList<GitDiffFile>();
    keepPatches();
}

void DiffPanelModel::keepPatches()
{
    QHash<QString, DiffFilePatch *> kept;
    for (const GitDiffFile &file : std::as_const(m_displayed)) {
        if (kept.contains(file.path))
            continue;
        DiffFilePatch *patch = m_patches.take(file.path);
        if (!patch) {
            patch = new DiffFilePatch(this);
            patch->setFilePath(file.path);
            patch->setController(controller());
        }
        kept.insert(file.path, patch);
    }
    const QHash<QString, DiffFilePatch *> gone = std::exchange(m_patches, std::move(kept));
    m_files.setFiles(m_displayed, m_expandedPaths, m_patches);
    // After the rows that showed them have gone.
    for (DiffFilePatch *patch : gone)
        patch->deleteLater();
}
