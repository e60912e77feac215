#include "ui/shell/view_model_chat_window.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/context/message_views.h"
#include "viewmodel/session/session.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/status/status_view_model.h"
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/threads/sidebar_view_model.h"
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
    connect(viewModel.sidebar(), &SidebarViewModel::hiddenThreadsNoteChanged, this, &ChatDeckWindow::changed);
}

ViewModelChatWindow::~ViewModelChatWindow() = default;

ChatDeckInputs ViewModelChatWindow::inputs() const
{
    return m_viewModel->chatDeckInputs();
}

QList<PendingSidebarThread> ViewModelChatWindow::pendingSidebarThreads() const
{
    return m_viewModel ? inputs().conversation.state().pendingSidebarThreads.get() : QList<PendingSidebarThread>();
}

QList<ClaudeThreadFolder> ViewModelChatWindow::folders() const
{
    return m_viewModel ? inputs().threads.state().folders.get() : QList<ClaudeThreadFolder>();
}

bool ViewModelChatWindow::isRefreshing() const
{
    return m_viewModel && inputs().session.state().isRefreshing.get();
}

QString ViewModelChatWindow::hiddenThreadsNote() const
{
    return m_viewModel ? inputs().threads.state().hiddenThreadsNote.get() : QString();
}

qint64 ViewModelChatWindow::messageCountForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().statusQueries.messageCountForThread(threadID) : 0;
}

bool ViewModelChatWindow::hasMessagesForThread(const QString &threadID) const
{
    return m_viewModel && inputs().statusQueries.hasMessagesForThread(threadID);
}

qint64 ViewModelChatWindow::chatImageRevision(const QString &threadID) const
{
    return m_viewModel ? inputs().threads.state().chatImageRevisions.value(threadID) : 0;
}

QStringList ViewModelChatWindow::imagePathsForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().statusQueries.imagePathsForThread(threadID) : QStringList();
}

bool ViewModelChatWindow::isUnseenCompletedThread(const QString &threadID) const
{
    return m_viewModel && inputs().activity.state().unseenCompletedThreadIDs.get().contains(threadID);
}

bool ViewModelChatWindow::endsWithInterruptedRun(const QString &threadID) const
{
    return m_viewModel && inputs().statusQueries.endsWithInterruptedRun(threadID);
}

bool ViewModelChatWindow::hasPendingPlanRequestForThread(const QString &threadID) const
{
    return m_viewModel && inputs().statusQueries.hasPendingPlanRequestForThread(threadID);
}

bool ViewModelChatWindow::hasPendingPermissionRequestForThread(const QString &threadID) const
{
    return m_viewModel && inputs().statusQueries.hasPendingPermissionRequestForThread(threadID);
}

bool ViewModelChatWindow::isThreadBusy(const QString &threadID) const
{
    return m_viewModel && inputs().statusQueries.isThreadBusy(threadID);
}

std::optional<ReasoningEnergyTint> ViewModelChatWindow::runActivityForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().statusQueries.runEnergyTintForThread(threadID) : std::nullopt;
}

qint64 ViewModelChatWindow::messageCountForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().statusQueries.messageCountForComposingContext(contextID) : 0;
}

QList<ChatMessage> ViewModelChatWindow::messagesForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().messageViews.messagesForComposingContext(contextID) : QList<ChatMessage>();
}

QList<AIProvider> ViewModelChatWindow::providersForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().statusQueries.providersForComposingContext(contextID) : QList<AIProvider>();
}

std::optional<QString> ViewModelChatWindow::messagePreviewForComposingContext(const QUuid &contextID) const
{
    if (!m_viewModel)
        return std::nullopt;
    if (const auto preview = inputs().statusQueries.messagePreviewForComposingContext(contextID))
        return preview->text;
    return std::nullopt;
}

QStringList ViewModelChatWindow::imagePathsForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().statusQueries.imagePathsForComposingContext(contextID) : QStringList();
}

bool ViewModelChatWindow::hasPendingPlanRequestForPendingThread(const PendingSidebarThread &chat) const
{
    return m_viewModel && inputs().statusQueries.hasPendingPlanRequestForPendingThread(chat);
}

bool ViewModelChatWindow::hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &chat) const
{
    return m_viewModel && inputs().statusQueries.hasPendingPermissionRequestForPendingThread(chat);
}

bool ViewModelChatWindow::hasPendingRunForComposingContext(const QUuid &contextID) const
{
    return m_viewModel && inputs().statusQueries.hasPendingRunForComposingContext(contextID);
}

std::optional<ReasoningEnergyTint> ViewModelChatWindow::runActivityForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().statusQueries.runEnergyTintForComposingContext(contextID) : std::nullopt;
}

QString ViewModelChatWindow::selectedModelID() const
{
    return m_viewModel ? inputs().settings.state().selectedModelID.get() : QString();
}

std::optional<QString> ViewModelChatWindow::selectedThreadID() const
{
    return m_viewModel ? inputs().conversation.state().selectedThreadID.get() : std::nullopt;
}

std::optional<ClaudeThreadSummary> ViewModelChatWindow::selectedThread() const
{
    return m_viewModel ? inputs().conversation.state().selectedThread.get() : std::nullopt;
}

bool ViewModelChatWindow::isPendingThreadActive(const PendingSidebarThread &chat) const
{
    return m_viewModel && inputs().statusQueries.isPendingThreadActive(chat);
}

std::optional<QString> ViewModelChatWindow::conversationRenderIDForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().composingContexts.conversationRenderIDForThread(threadID) : std::nullopt;
}

QString ViewModelChatWindow::currentConversationRenderID() const
{
    return m_viewModel ? inputs().conversation.currentConversationRenderID() : QStringLiteral("none");
}

QString ViewModelChatWindow::currentProjectPath() const
{
    return m_viewModel ? inputs().threads.currentProjectPath() : QString();
}

void ViewModelChatWindow::selectThread(const QString &threadID)
{
    if (m_viewModel)
        inputs().threads.selectThread(threadID.isEmpty() ? std::nullopt : std::optional(threadID));
}

void ViewModelChatWindow::selectComposingContext(const PendingSidebarThread &chat)
{
    if (m_viewModel && !chat.composingContextID.isNull())
        inputs().conversation.selectComposingContext(chat.composingContextID);
}

void ViewModelChatWindow::prefetchThread(const QString &threadID)
{
    if (m_viewModel)
        inputs().threads.prefetchThread(threadID, false);
}

void ViewModelChatWindow::archiveThread(const ClaudeThreadSummary &thread)
{
    if (m_viewModel)
        inputs().threads.archiveThread(thread);
}

void ViewModelChatWindow::setActiveFolderProjectPath(const QString &projectPath)
{
    if (m_viewModel)
        inputs().conversation.setActiveFolder(projectPath.isEmpty() ? std::nullopt : std::optional(projectPath));
}

void ViewModelChatWindow::startNewThread(const QString &projectPath)
{
    if (m_viewModel)
        inputs().threads.startNewThread(projectPath);
}

void ViewModelChatWindow::addProjectToSidebar(const QString &folderPath)
{
    if (m_viewModel)
        inputs().threads.addProjectToSidebar(folderPath);
}

void ViewModelChatWindow::renameThread(const ClaudeThreadSummary &thread, const QString &title)
{
    if (m_viewModel)
        inputs().threads.renameThread(thread, title);
}

bool ViewModelChatWindow::isComposingNewThread() const
{
    return m_viewModel && inputs().conversation.state().isComposingNewThread.get();
}

std::optional<QUuid> ViewModelChatWindow::activeComposingContextID() const
{
    return m_viewModel ? inputs().conversation.state().activeComposingContextID.get() : std::nullopt;
}

std::optional<double> ViewModelChatWindow::runActivityIntensityForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().conveniences.runActivityIntensityForThread(threadID) : std::nullopt;
}

std::optional<double> ViewModelChatWindow::runActivityIntensityForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().conveniences.runActivityIntensityForComposingContext(contextID) : std::nullopt;
}

std::optional<QDateTime> ViewModelChatWindow::unseenCompletionDateForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().conveniences.unseenCompletionDateForThread(threadID) : std::nullopt;
}

QList<ChatMessage> ViewModelChatWindow::displayMessagesForThread(const QString &threadID) const
{
    return m_viewModel ? inputs().conveniences.displayMessagesForThread(threadID) : QList<ChatMessage>();
}

QList<ChatMessage> ViewModelChatWindow::displayMessagesForComposingContext(const QUuid &contextID) const
{
    return m_viewModel ? inputs().conveniences.displayMessagesForComposingContext(contextID) : QList<ChatMessage>();
}

void ViewModelChatWindow::dismissUnseenCompletion(const QString &threadID)
{
    if (m_viewModel)
        inputs().activity.markSeen(threadID);
}

void ViewModelChatWindow::prefetchThreadForPreview(const QString &threadID)
{
    // With the image previews the prefetch also warms the markdown of the cached last messages.
    if (m_viewModel)
        inputs().threads.prefetchThread(threadID, true);
}

void ViewModelChatWindow::loadThreadPreviewImages(const QString &threadID)
{
    if (m_viewModel)
        inputs().conveniences.refreshThreadPreviewImagePaths(threadID);
}
