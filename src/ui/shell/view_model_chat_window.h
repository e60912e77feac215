#pragma once

#include "ui/notch/notch_chat_window.h"
#include "viewmodel/window/chat_deck_inputs.h"

#include <QPointer>

class AppViewModel;

// The window's chats as the chat deck, the notch pill and the recent-chats panel read them: a
// read-only view over the view model's features, plus the few operations their cards and buttons
// start. `changed()` follows the view model's change announcements (the status face's revision,
// the pending requests, the thread-list refresh). GUI thread; the view model outlives it or the
// adapter answers as an empty window.
class ViewModelChatWindow : public NotchChatWindow
{
    Q_OBJECT

public:
    explicit ViewModelChatWindow(AppViewModel &viewModel, QObject *parent = nullptr);
    ~ViewModelChatWindow() override;

    QList<PendingSidebarThread> pendingSidebarThreads() const override;
    QList<ClaudeThreadFolder> folders() const override;
    bool isRefreshing() const override;
    QString hiddenThreadsNote() const override;

    qint64 messageCountForThread(const QString &threadID) const override;
    bool hasMessagesForThread(const QString &threadID) const override;
    qint64 chatImageRevision(const QString &threadID) const override;
    QStringList imagePathsForThread(const QString &threadID) const override;
    bool isUnseenCompletedThread(const QString &threadID) const override;
    bool endsWithInterruptedRun(const QString &threadID) const override;
    bool hasPendingPlanRequestForThread(const QString &threadID) const override;
    bool hasPendingPermissionRequestForThread(const QString &threadID) const override;
    bool isThreadBusy(const QString &threadID) const override;
    std::optional<ReasoningEnergyTint> runActivityForThread(const QString &threadID) const override;

    qint64 messageCountForComposingContext(const QUuid &contextID) const override;
    QList<ChatMessage> messagesForComposingContext(const QUuid &contextID) const override;
    QList<AIProvider> providersForComposingContext(const QUuid &contextID) const override;
    std::optional<QString> messagePreviewForComposingContext(const QUuid &contextID) const override;
    QStringList imagePathsForComposingContext(const QUuid &contextID) const override;
    bool hasPendingPlanRequestForPendingThread(const PendingSidebarThread &chat) const override;
    bool hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &chat) const override;
    bool hasPendingRunForComposingContext(const QUuid &contextID) const override;
    std::optional<ReasoningEnergyTint> runActivityForComposingContext(const QUuid &contextID) const override;
    QString selectedModelID() const override;

    std::optional<QString> selectedThreadID() const override;
    std::optional<ClaudeThreadSummary> selectedThread() const override;
    bool isPendingThreadActive(const PendingSidebarThread &chat) const override;
    std::optional<QString> conversationRenderIDForThread(const QString &threadID) const override;
    QString currentConversationRenderID() const override;
    QString currentProjectPath() const override;

    void selectThread(const QString &threadID) override;
    void selectComposingContext(const PendingSidebarThread &chat) override;
    void prefetchThread(const QString &threadID) override;
    void archiveThread(const ClaudeThreadSummary &thread) override;
    void setActiveFolderProjectPath(const QString &projectPath) override;
    void startNewThread(const QString &projectPath) override;
    void addProjectToSidebar(const QString &folderPath) override;
    void renameThread(const ClaudeThreadSummary &thread, const QString &title) override;

    bool isComposingNewThread() const override;
    std::optional<QUuid> activeComposingContextID() const override;
    std::optional<double> runActivityIntensityForThread(const QString &threadID) const override;
    std::optional<double> runActivityIntensityForComposingContext(const QUuid &contextID) const override;
    std::optional<QDateTime> unseenCompletionDateForThread(const QString &threadID) const override;
    QList<ChatMessage> displayMessagesForThread(const QString &threadID) const override;
    QList<ChatMessage> displayMessagesForComposingContext(const QUuid &contextID) const override;
    void dismissUnseenCompletion(const QString &threadID) override;
    void prefetchThreadForPreview(const QString &threadID) override;
    void loadThreadPreviewImages(const QString &threadID) override;

private:
    // Only while the view model lives.
    ChatDeckInputs inputs() const;

    QPointer<AppViewModel> m_viewModel;
};
