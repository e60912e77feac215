#include "ui/shell/window_git.h"

#include "git/git_actions.h"
#include "platform/clock.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/source_control.h"

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

WindowGit::WindowGit(QObject *parent)
    : QObject(parent)
{ }

WindowGit::~WindowGit()
{
    // The view model may outlive the shell: it must not call into this one's controller.
    if (m_viewModel) {
        m_viewModel->gitInputs().sourceControl.loadRepositorySnapshot = nullptr;
        m_viewModel->gitInputs().runChanges.writeClipboard = nullptr;
    }
}

QString WindowGit::projectPath(const AppViewModel &viewModel)
{
    const QString threadID = viewModel.conversation()->selectedThreadID();
    const SidebarFolderModel *folders = viewModel.sidebar()->folders();
    const std::optional<QString> firstFolder = folders->rowCount() > 0
        ? nonEmpty(folders->index(0).data(SidebarFolderModel::ProjectPathRole).toString())
        : std::nullopt;
    return GitActions::gitTargetFolderPath(
        threadID.isEmpty() ? std::nullopt : nonEmpty(viewModel.status()->projectPathForThread(threadID)),
        nonEmpty(viewModel.sidebar()->activeFolderProjectPath()), firstFolder)
        .value_or(QString());
}

void WindowGit::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel) {
        for (QObject *face : std::initializer_list<QObject *>{ m_viewModel->conversation(), m_viewModel->sidebar(),
                 m_viewModel->sidebar()->folders(), m_viewModel->runs(), m_viewModel->session() })
            disconnect(face, nullptr, this, nullptr);
        disconnect(m_viewModel->git(), nullptr, this, nullptr);
        SourceControl &git = m_viewModel->gitInputs().sourceControl;
        git.loadRepositorySnapshot = nullptr;
        m_viewModel->gitInputs().runChanges.writeClipboard = nullptr;
    }
    m_controller.reset();
    m_viewModel = viewModel;
    if (m_viewModel) {
        m_controller = std::make_unique<GitEngineController>(m_viewModel->clock());
        connectViewModel();
        connectRunChanges();
        m_controller->setRunActive(m_viewModel->runs()->isAssistantGenerating());
        follow(true);
    }
    Q_EMIT viewModelChanged();
}

void WindowGit::connectViewModel()
{
    AppViewModel *vm = m_viewModel;
    GitEngineController *git = m_controller.get();
    const auto conversationChanged = [this] { follow(true); };
    const auto folderChanged = [this] { follow(false); };
    connect(vm->conversation(), &ConversationViewModel::selectedThreadIDChanged, this, conversationChanged);
    connect(vm->conversation(), &ConversationViewModel::activeComposingContextIDChanged, this, conversationChanged);
    connect(vm->sidebar(), &SidebarViewModel::activeFolderProjectPathChanged, this, folderChanged);
    SidebarFolderModel *folders = vm->sidebar()->folders();
    connect(folders, &QAbstractItemModel::modelReset, this, folderChanged);
    connect(folders, &QAbstractItemModel::rowsInserted, this, folderChanged);
    connect(folders, &QAbstractItemModel::rowsRemoved, this, folderChanged);
    connect(folders, &QAbstractItemModel::rowsMoved, this, folderChanged);
    connect(folders, &QAbstractItemModel::dataChanged, this, folderChanged);
    connect(vm->runs(), &RunsViewModel::isAssistantGeneratingChanged, this,
        [this] { m_controller->setRunActive(m_viewModel->runs()->isAssistantGenerating()); });
    connect(vm->runs(), &RunsViewModel::runFilesEdited, git, &GitEngineController::noteRunFileEdits);
    connect(vm->session(), &SessionViewModel::authStateChanged, this, &WindowGit::followAuthState);

    connect(git, &GitViewController::statusTextChanged, this,
        [this] { m_viewModel->session()->setStatusText(m_controller->statusText()); });
    connect(
        git, &GitEngineController::sessionsReloadRequested, this, [this] { m_viewModel->sidebar()->reloadSessions(); });
}

void WindowGit::connectRunChanges()
{
    AppViewModel *vm = m_viewModel;
    GitEngineController *git = m_controller.get();
    // The view model's refreshes (a run's end, an undo) load through the panel's controller, which
    // keeps one load at a time itself.
    vm->gitInputs().sourceControl.loadRepositorySnapshot = [this](const QUuid &requestID, const QString &, int) {
        if (isSignedIn())
            m_controller->refreshGitState();
        m_viewModel->gitInputs().sourceControl.finishGitRefresh(requestID);
    };
    vm->gitInputs().runChanges.writeClipboard
        = [git](const QString &text) { return git->clipboardWriter() && git->clipboardWriter()(text); };
    connect(git, &GitViewController::repositoryChanged, this, &WindowGit::adoptRepository);
    connect(git, &GitViewController::actionsInFlightChanged, this, &WindowGit::adoptRepository);
    adoptRepository();
}

void WindowGit::adoptRepository()
{
    const GitViewState &shown = m_controller->state();
    m_viewModel->gitInputs().sourceControl.adoptPanelRepository(
        shown.repositoryRoot, shown.diffFiles, shown.branchName, shown.unavailableReason, shown.isApplyingBulkAction);
}

bool WindowGit::isSignedIn() const
{
    return m_viewModel->session()->authState() == SessionViewModel::AuthState::Authenticated;
}

void WindowGit::follow(bool conversationChanged)
{
    const QString path = projectPath(*m_viewModel);
    const bool folderChanged = path != m_controller->projectPath();
    m_controller->setProjectPath(path);
    if ((folderChanged || conversationChanged) && isSignedIn())
        m_controller->refreshGitState();
}

void WindowGit::followAuthState()
{
    switch (m_viewModel->session()->authState()) {
    case SessionViewModel::AuthState::Unauthenticated:
    case SessionViewModel::AuthState::BinaryMissing:
        m_controller->reset();
        break;
    case SessionViewModel::AuthState::Authenticated:
        follow(true);
        break;
    case SessionViewModel::AuthState::Checking:
        break;
    }
}
