#include "viewmodel/window/main_shell_state.h"

#include "platform/preferences.h"
#include "viewmodel/window/shell_geometry.h"

#include <cmath>

using namespace ShellGeometry;

MainShellState::MainShellState(const Clock &clock, std::optional<QDateTime> stageHandoff, QObject *parent)
    : QObject(parent)
    , m_continuesStartupStage(stageHandoff && stageHandoff->isValid())
    , m_stageEpoch(m_continuesStartupStage ? *stageHandoff : clock.now())
    , m_diffPanelWidth(diffPanelDefaultWidth)
    , m_openTerminals(new OpenTerminalModel(this))
    , m_terminalPanelHeight(terminalPanelDefaultHeight)
{
    Preferences &preferences = Preferences::instance();
    preferences.observe(Preferences::chatSidebarDocked, this, [this] { Q_EMIT sidebarChanged(); });
    preferences.observe(Preferences::chatSidebarWidth, this, [this] { Q_EMIT sidebarChanged(); });
    connect(this, &MainShellState::selectedSectionChanged, this, &MainShellState::updatePromptsPlacementChanged);
    connect(this, &MainShellState::diffPanelChanged, this, &MainShellState::updatePromptsPlacementChanged);
}

double MainShellState::workspaceToggleTopInset() const
{
    return ShellGeometry::workspaceToggleTopInset;
}

double MainShellState::updatePromptsTopInset() const
{
    return ShellGeometry::workspaceToggleTopInset + ShellGeometry::workspaceToggleSize + 10;
}

double MainShellState::updatePromptsTrailingInset() const
{
    constexpr double edge = 14;
    if (m_section != Section::Threads || !m_showsDiffPanel)
        return edge;
    return m_diffPanelWidth + ShellGeometry::diffPanelResizerWidth + edge;
}

void MainShellState::setSelectedThreadID(const QString &value)
{
    if (value == m_selectedThreadID)
        return;
    m_selectedThreadID = value;
    Q_EMIT inputsChanged();
    Q_EMIT terminalChanged();
}

void MainShellState::setActiveComposingContextID(const QString &value)
{
    if (value == m_activeComposingContextID)
        return;
    m_activeComposingContextID = value;
    Q_EMIT inputsChanged();
    Q_EMIT terminalChanged();
}

void MainShellState::setActiveFolderProjectPath(const QString &value)
{
    if (value == m_activeFolderProjectPath)
        return;
    m_activeFolderProjectPath = value;
    Q_EMIT inputsChanged();
}

void MainShellState::setProjectFolders(QAbstractItemModel *folders)
{
    if (folders == m_projectFolders)
        return;
    if (m_projectFolders)
        m_projectFolders->disconnect(this);
    m_projectFolders = folders;
    if (folders) {
        const auto follow = [this] { followProjectFolders(); };
        connect(folders, &QAbstractItemModel::rowsRemoved, this, follow);
        connect(folders, &QAbstractItemModel::rowsInserted, this, follow);
        connect(folders, &QAbstractItemModel::modelReset, this, follow);
        connect(folders, &QAbstractItemModel::layoutChanged, this, follow);
        connect(folders, &QAbstractItemModel::dataChanged, this, follow);
    }
    m_listedProjectPaths.clear();
    followProjectFolders();
    Q_EMIT inputsChanged();
}

void MainShellState::followProjectFolders()
{
    QSet<QString> listed;
    if (m_projectFolders) {
        const int role = m_projectFolders->roleNames().key("projectPath", -1);
        for (int row = 0; role >= 0 && row < m_projectFolders->rowCount(); ++row) {
            if (const QString path = m_projectFolders->index(row, 0).data(role).toString(); !path.isEmpty())
                listed.insert(path);
        }
    }
    // Only a project that was listed and is no longer counts as removed: a new chat's project that
    // the sidebar never listed keeps its terminal.
    const QSet<QString> removed = m_listedProjectPaths - listed;
    m_listedProjectPaths = std::move(listed);
    if (m_openTerminals->closeProjects(removed))
        Q_EMIT terminalChanged();
}

void MainShellState::setFullscreen(bool value)
{
    if (value == m_isFullscreen)
        return;
    m_isFullscreen = value;
    Q_EMIT inputsChanged();
}

void MainShellState::setUpdateAvailable(bool value)
{
    if (value == m_isUpdateAvailable)
        return;
    m_isUpdateAvailable = value;
    Q_EMIT inputsChanged();
}

void MainShellState::setLatestVersion(const QString &value)
{
    if (value == m_latestVersion)
        return;
    m_latestVersion = value;
    Q_EMIT inputsChanged();
}

void MainShellState::selectSection(Section section)
{
    if (section == m_section || !m_sectionsWithViews.contains(int(section)))
        return;
    m_section = section;
    Q_EMIT selectedSectionChanged();
    Q_EMIT terminalChanged();
}

void MainShellState::setSectionsWithViews(const QList<int> &sections)
{
    QList<int> withViews = sections;
    if (!withViews.contains(int(Section::Threads)))
        withViews.prepend(int(Section::Threads));
    if (withViews == m_sectionsWithViews)
        return;
    m_sectionsWithViews = withViews;
    Q_EMIT selectedSectionChanged();
    if (!m_sectionsWithViews.contains(int(m_section)))
        selectSection(Section::Threads);
}

void MainShellState::toggleSettings()
{
    selectSection(m_section == Section::Settings ? Section::Threads : Section::Settings);
}

bool MainShellState::isChatSidebarDocked() const
{
    return Preferences::instance().value(Preferences::chatSidebarDocked);
}

double MainShellState::storedChatSidebarWidth() const
{
    return Preferences::instance().value(Preferences::chatSidebarWidth);
}

double MainShellState::dockedSidebarWidth() const
{
    return ShellGeometry::dockedSidebarWidth(storedChatSidebarWidth());
}

double MainShellState::chatSidebarEdgeInset() const
{
    return ShellGeometry::chatSidebarEdgeInset;
}

double MainShellState::dockedSidebarInset() const
{
    return showsDockedSidebar() ? dockedSidebarWidth() + ShellGeometry::chatSidebarEdgeInset : 0;
}

void MainShellState::setHoveringChatSidebarResizer(bool value)
{
    if (value == m_isHoveringChatSidebarResizer)
        return;
    m_isHoveringChatSidebarResizer = value;
    Q_EMIT sidebarChanged();
}

void MainShellState::toggleChatSidebarDocking()
{
    // The stored value changes; the notifier tells this and every other window.
    Preferences::instance().set(Preferences::chatSidebarDocked, !isChatSidebarDocked());
}

void MainShellState::dragChatSidebarResizer(double translation)
{
    if (!m_chatSidebarDragStartWidth)
        m_chatSidebarDragStartWidth = dockedSidebarWidth();
    Preferences::instance().set(
        Preferences::chatSidebarWidth, chatSidebarDragWidth(*m_chatSidebarDragStartWidth, translation));
    Q_EMIT sidebarChanged();
}

void MainShellState::endChatSidebarResizerDrag()
{
    m_chatSidebarDragStartWidth.reset();
    Q_EMIT sidebarChanged();
}

void MainShellState::setHoveringDiffResizer(bool value)
{
    if (value == m_isHoveringDiffResizer)
        return;
    m_isHoveringDiffResizer = value;
    Q_EMIT diffPanelChanged();
}

void MainShellState::dragDiffPanelResizer(double translation)
{
    if (!m_diffPanelDragStartWidth)
        m_diffPanelDragStartWidth = m_diffPanelWidth;
    m_diffPanelWidth = diffPanelDragWidth(*m_diffPanelDragStartWidth, translation);
    Q_EMIT diffPanelChanged();
}

void MainShellState::endDiffPanelResizerDrag()
{
    m_diffPanelDragStartWidth.reset();
}

void MainShellState::toggleDiffPanel()
{
    Q_EMIT runDiffReviewContextClearRequested();
    m_showsDiffPanel = !m_showsDiffPanel;
    Q_EMIT diffPanelChanged();
    if (m_showsDiffPanel)
        Q_EMIT gitRefreshRequested();
}

void MainShellState::reviewChanges()
{
    selectSection(Section::Threads);
    if (!m_showsDiffPanel) {
        m_showsDiffPanel = true;
        Q_EMIT diffPanelChanged();
    }
    Q_EMIT gitRefreshRequested();
}

QString MainShellState::terminalContextKey() const
{
    return ShellGeometry::terminalContextKey(
        m_section == Section::Threads, m_selectedThreadID, m_activeComposingContextID);
}

bool MainShellState::isTerminalVisible() const
{
    const QString key = terminalContextKey();
    return !key.isEmpty() && m_openTerminals->contains(key);
}

void MainShellState::toggleTerminal()
{
    const QString key = terminalContextKey();
    if (key.isEmpty())
        return;
    if (!m_openTerminals->close(key))
        m_openTerminals->open(key, m_activeFolderProjectPath);
    Q_EMIT terminalChanged();
}

void MainShellState::closeTerminal()
{
    if (m_openTerminals->close(terminalContextKey()))
        Q_EMIT terminalChanged();
}

void MainShellState::setTerminalPanelHeight(double height)
{
    // The dock keeps its drags within its own limits; a height that is no number is never stored.
    if (!std::isfinite(height) || height == m_terminalPanelHeight)
        return;
    m_terminalPanelHeight = height;
    Q_EMIT terminalPanelHeightChanged();
}

void MainShellState::closeAllTerminals()
{
    if (m_openTerminals->closeAll())
        Q_EMIT terminalChanged();
}

QString MainShellState::updateButtonHelp() const
{
    return ShellGeometry::updateButtonHelp(m_latestVersion);
}
