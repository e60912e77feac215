#include "ui/shell/view_model_chat_window.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/run_views/message_views.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/status/status_view_model.h"
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

ViewModelChatWindow::ViewModelChatWindow(AppViewModel &viewModel, QObject *parent)
    : NotchChatWindow(parent)
    , m_viewModel(&viewModel)
{
    // Every answer below reads what one of these announces.
    connect(viewModel.status(), &StatusViewModel::revisionChanged, this, &ChatDeckWindow::changed);
    connect(viewModel.requests(), &RequestsViewModel::changed, this, &ChatDeckWindow::changed);
    connect(viewModel.session(), &SessionViewModel::isRefreshingChanged, this, &ChatDeckWindow::changed);
}

ViewModelChatWindow::~ViewModelChatWindow() = default;

QList<PendingSidebarThread> ViewModelChatWindow::pendingSidebarThreads() const
{
    return m_viewModel ? m_viewModel->state().conversation.pendingSidebarThreads.get() : QList<PendingSidebarThread>();
}

QList<ClaudeThreadFolder> ViewModelChatWindow::folders() const
{
    return m_viewModel ? m_viewModel->state().sidebar.folders.get() : QList<ClaudeThreadFolder>();
}

bool ViewModelChatWindow::isRefreshing() const
{
    return m_viewModel && m_viewModel->state().session.isRefreshing.get();
}

qint64 ViewModelChatWindow::messageCountForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->statusQueries().messageCountForThread(threadID) : 0;
}

bool ViewModelChatWindow::hasMessagesForThread(const QString &threadID) const
{
    return m_viewModel && m_viewModel->statusQueries().hasMessagesForThread(threadID);
}

qint64 ViewModelChatWindow::chatImageRevision(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->state().sidebar.chatImageRevisions.value(threadID) : 0;
}

QStringList ViewModelChatWindow::imagePathsForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->statusQueries().imagePathsForThread(threadID) : QStringList();
}

bool ViewModelChatWindow::isUnseenCompletedThread(const QString &threadID) const
{
    return m_viewModel && m_viewModel->state().activity.unseenCompletedThreadIDs.get().contains(threadID);
}

bool ViewModelChatWindow::hasPendingPlanRequestForThread(const QString &threadID) const
{
    return m_viewModel && m_viewModel->statusQueries().hasPendingPlanRequestForThread(threadID);
}

bool ViewModelChatWindow::hasPendingPermissionRequestForThread(const QString &threadID) const
{
    return m_viewModel && m_viewModel->statusQueries().hasPendingPermissionRequestForThread(threadID);
}

bool ViewModelChatWindow::isThreadBusy(const QString &threadID) const
{
    return m_viewModel && m_viewModel->statusQueries().isThreadBusy(threadID);
}

std::optional<ReasoningEnergyTint> ViewModelChatWindow::runActivityForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->statusQueries().runEnergyTintForThread(threadID) : std::nullopt;
}

qint64 ViewModelChatWindow::messageCountForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->statusQueries().messageCountForComposingContext(contextID) : 0;
}

QList<ChatMessage> ViewModelChatWindow::messagesForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->messageViews().messagesForComposingContext(contextID) : QList<ChatMessage>();
}

QList<AIProvider> ViewModelChatWindow::providersForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->statusQueries().providersForComposingContext(contextID) : QList<AIProvider>();
}

std::optional<QString> ViewModelChatWindow::messagePreviewForComposingContext(const QUuid &contextID) const
{
    if (!m_viewModel)
        return std::nullopt;
    if (const auto preview = m_viewModel->statusQueries().messagePreviewForComposingContext(contextID))
        return preview->text;
    return std::nullopt;
}

QStringList ViewModelChatWindow::imagePathsForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->statusQueries().imagePathsForComposingContext(contextID) : QStringList();
}

bool ViewModelChatWindow::hasPendingPlanRequestForPendingThread(const PendingSidebarThread &chat) const
{
    return m_viewModel && m_viewModel->statusQueries().hasPendingPlanRequestForPendingThread(chat);
}

bool ViewModelChatWindow::hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &chat) const
{
    return m_viewModel && m_viewModel->statusQueries().hasPendingPermissionRequestForPendingThread(chat);
}

bool ViewModelChatWindow::hasPendingRunForComposingContext(const QUuid &contextID) const
{
    return m_viewModel && m_viewModel->statusQueries().hasPendingRunForComposingContext(contextID);
}

std::optional<ReasoningEnergyTint> ViewModelChatWindow::runActivityForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->statusQueries().runEnergyTintForComposingContext(contextID) : std::nullopt;
}

QString ViewModelChatWindow::selectedModelID() const
{
    return m_viewModel ? m_viewModel->state().preferences.selectedModelID.get() : QString();
}

std::optional<QString> ViewModelChatWindow::selectedThreadID() const
{
    return m_viewModel ? m_viewModel->state().conversation.selectedThreadID.get() : std::nullopt;
}

std::optional<ClaudeThreadSummary> ViewModelChatWindow::selectedThread() const
{
    return m_viewModel ? m_viewModel->state().conversation.selectedThread.get() : std::nullopt;
}

bool ViewModelChatWindow::isPendingThreadActive(const PendingSidebarThread &chat) const
{
    return m_viewModel && m_viewModel->statusQueries().isPendingThreadActive(chat);
}

std::optional<QString> ViewModelChatWindow::conversationRenderIDForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->composingContextController().conversationRenderIDForThread(threadID)
                       : std::nullopt;
}

QString ViewModelChatWindow::currentConversationRenderID() const
{
    return m_viewModel ? m_viewModel->conversationFeature().currentConversationRenderID() : QStringLiteral("none");
}

QString ViewModelChatWindow::currentProjectPath() const
{
    return m_viewModel ? m_viewModel->threadsFeature().currentProjectPath() : QString();
}

void ViewModelChatWindow::selectThread(const QString &threadID)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().selectThread(threadID.isEmpty() ? std::nullopt : std::optional(threadID));
}

void ViewModelChatWindow::selectComposingContext(const PendingSidebarThread &chat)
{
    if (m_viewModel && !chat.composingContextID.isNull())
        m_viewModel->conversationFeature().selectComposingContext(chat.composingContextID);
}

void ViewModelChatWindow::prefetchThread(const QString &threadID)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().prefetchThread(threadID, false);
}

void ViewModelChatWindow::archiveThread(const ClaudeThreadSummary &thread)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().archiveThread(thread);
}

void ViewModelChatWindow::setActiveFolderProjectPath(const QString &projectPath)
{
    if (m_viewModel)
        m_viewModel->conversationFeature().setActiveFolder(
            projectPath.isEmpty() ? std::nullopt : std::optional(projectPath));
}

void ViewModelChatWindow::startNewThread(const QString &projectPath)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().startNewThread(projectPath);
}

void ViewModelChatWindow::addProjectToSidebar(const QString &folderPath)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().addProjectToSidebar(folderPath);
}

void ViewModelChatWindow::renameThread(const ClaudeThreadSummary &thread, const QString &title)
{
    if (m_viewModel)
        m_viewModel->threadsFeature().renameThread(thread, title);
}

bool ViewModelChatWindow::isComposingNewThread() const
{
    return m_viewModel && m_viewModel->state().conversation.isComposingNewThread.get();
}

std::optional<QUuid> ViewModelChatWindow::activeComposingContextID() const
{
    return m_viewModel ? m_viewModel->state().conversation.activeComposingContextID.get() : std::nullopt;
}

std::optional<double> ViewModelChatWindow::runActivityIntensityForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->viewConveniences().runActivityIntensityForThread(threadID) : std::nullopt;
}

std::optional<double> ViewModelChatWindow::runActivityIntensityForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->viewConveniences().runActivityIntensityForComposingContext(contextID)
                       : std::nullopt;
}

std::optional<QDateTime> ViewModelChatWindow::unseenCompletionDateForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->viewConveniences().unseenCompletionDateForThread(threadID) : std::nullopt;
}

QList<ChatMessage> ViewModelChatWindow::displayMessagesForThread(const QString &threadID) const
{
    return m_viewModel ? m_viewModel->viewConveniences().displayMessagesForThread(threadID) : QList<ChatMessage>();
}

QList<ChatMessage> ViewModelChatWindow::displayMessagesForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? m_viewModel->viewConveniences().displayMessagesForComposingContext(contextID)
                       : QList<ChatMessage>();
}

void ViewModelChatWindow::dismissUnseenCompletion(const QString &threadID)
{
    if (m_viewModel)
        m_viewModel->activityFeature().markSeen(threadID);
}

void ViewModelChatWindow::prefetchThreadForPreview(const QString &threadID)
{
    // With the image previews the prefetch also warms the markdown of the cached last messages.
    if (m_viewModel)
        m_viewModel->threadsFeature().prefetchThread(threadID, true);
}

void ViewModelChatWindow::loadThreadPreviewImages(const QString &threadID)
{
    if (m_viewModel)
        m_viewModel->viewConveniences().refreshThreadPreviewImagePaths(threadID);
}
