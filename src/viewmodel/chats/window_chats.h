#pragma once

#include "viewmodel/chats/notch_chat_window.h"
#include "viewmodel/window/chat_deck_inputs.h"

#include <QPointer>

#include <memory>

class ChatPreviewImageCatalog;
struct PendingPermissionTarget;

// The window's chats as the chat deck, the notch pill and the recent-chats panel read them: the
// features' own state and queries, the few questions only the chats ask (a new chat's providers and
// preview, the messages and images a card shows, what waits for the user, how hard a run works),
// and the operations their cards and buttons start. `changed()` follows what its owner connects
// (the window's change announcements) and the thread preview images it collects itself. GUI
// thread; the view model outlives it or it answers as an empty window.
class WindowChats : public NotchChatWindow
{
    Q_OBJECT

public:
    // The latest messages a card shows.
    static constexpr qsizetype previewWindow = 48;

    explicit WindowChats(const ChatDeckInputs &inputs, QObject *parent = nullptr);
    ~WindowChats() override;

    ChatDeckListing listing() const override;

    qint64 messageCountForThread(const QString &threadID) const override;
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

    ChatDeckSelection selection() const override;
    std::optional<QString> conversationRenderIDForThread(const QString &threadID) const override;
    QString currentProjectPath() const override;

    void selectThread(const QString &threadID) override;
    void selectComposingContext(const PendingSidebarThread &chat) override;
    void prefetchThread(const QString &threadID) override;
    void archiveThread(const ClaudeThreadSummary &thread) override;
    void setActiveFolderProjectPath(const QString &projectPath) override;
    void startNewThread(const QString &projectPath) override;
    void addProjectToSidebar(const QString &folderPath) override;
    void renameThread(const ClaudeThreadSummary &thread, const QString &title) override;

    std::optional<double> runActivityIntensityForThread(const QString &threadID) const override;
    std::optional<double> runActivityIntensityForComposingContext(const QUuid &contextID) const override;
    std::optional<QDateTime> unseenCompletionDateForThread(const QString &threadID) const override;
    QList<ChatMessage> displayMessagesForThread(const QString &threadID) const override;
    QList<ChatMessage> displayMessagesForComposingContext(const QUuid &contextID) const override;
    void dismissUnseenCompletion(const QString &threadID) override;
    void prefetchThreadForPreview(const QString &threadID) override;
    void loadThreadPreviewImages(const QString &threadID) override;

private:
    // The view model is there to answer.
    bool isLive() const { return !m_window.isNull(); }
    // The live list when the thread is shown and loaded, else its message-cache entry.
    QList<ChatMessage> loadedMessagesForThread(const QString &threadID) const;
    bool hasPendingPlanRequest(const PendingPermissionTarget &target) const;
    bool hasPendingPermissionRequest(const PendingPermissionTarget &target) const;
    // The run a new chat's pending run has, if any.
    std::optional<QUuid> pendingRunOfComposingContext(const QUuid &contextID) const;

    ChatDeckInputs m_inputs;
    QPointer<const QObject> m_window;
    std::shared_ptr<ChatPreviewImageCatalog> m_imageCatalog;
};
