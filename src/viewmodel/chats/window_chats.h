#pragma once

#include "model/conversation_target.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/chat_listing.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_chat_window.h"
#include "viewmodel/window/chat_deck_inputs.h"

#include <QPointer>
#include <QSet>

#include <memory>

class ChatPreviewImageCatalog;

// The window's chats, the one listing the chat deck, the notch pill and the recent-chats panels show:
// made of the features' own state and queries (with the few questions only the chats ask: a new
// chat's providers and preview, the messages and images a card shows, what waits for the user, how
// hard a run works) and published whole (`listing()`) when its owner says the window changed (the
// window's change announcements, `refresh()`) or the thread preview images it collects itself
// changed; only a listing that differs from the last one is published. It carries out the
// operations their cards and buttons start, and hands a hover preview its chat's messages. GUI
// thread; the view model outlives it or it lists nothing and does nothing.
class WindowChats : public NotchChatWindow, public ChatCardContent, public ChatPreviewMessages
{
    Q_OBJECT

public:
    // The latest messages a card shows.
    static constexpr qsizetype previewWindow = 48;

    explicit WindowChats(
        const ChatDeckInputs &inputs, QObject *parent = nullptr, ChatDeckItemMemo &memo = ChatDeckItemMemo::shared());
    ~WindowChats() override;

    // The listing as last published.
    const ChatListingFeed &listing() const { return m_feed; }
    // Makes the listing again and publishes it when it differs from the last.
    void refresh();
    // The listing as the window stands now.
    ChatListing makeListing() const;

    // The facts a listing is made of.
    qint64 messageCountForThread(const QString &threadID) const override;
    qint64 chatImageRevision(const QString &threadID) const override;
    QStringList imagePathsForThread(const QString &threadID) const override;
    bool isUnseenCompletedThread(const QString &threadID) const;
    // The threads and new chats whose plan questions or finished plans, and whose permission
    // requests (this window's and the other windows' thread requests), wait for the user.
    struct WaitingRequests {
        QSet<PendingPermissionTarget> plans;
        QSet<PendingPermissionTarget> permissions;
    };
    WaitingRequests waitingRequests() const;
    // Loading, bound to a run here, or run by another window.
    bool isThreadBusy(const QString &threadID) const;
    // The energy tint of the thread's current run (another window's run included); none without one.
    std::optional<ReasoningEnergyTint> runActivityForThread(const QString &threadID) const;

    qint64 messageCountForComposingContext(const QUuid &contextID) const override;
    QList<ChatMessage> messagesForComposingContext(const QUuid &contextID) const override;
    QList<AIProvider> providersForComposingContext(const QUuid &contextID) const override;
    std::optional<QString> messagePreviewForComposingContext(const QUuid &contextID) const override;
    QStringList imagePathsForComposingContext(const QUuid &contextID) const override;
    bool hasPendingRunForComposingContext(const QUuid &contextID) const;
    std::optional<ReasoningEnergyTint> runActivityForComposingContext(const QUuid &contextID) const;
    QString selectedModelID() const override;

    ChatDeckSelection selection() const;
    // The render id the conversation pane uses for a thread; none for a blank id.
    std::optional<QString> conversationRenderIDForThread(const QString &threadID) const;
    // The selected thread's project, else the active folder, else the first folder's, else the
    // process's working folder.
    QString currentProjectPath() const;

    // How hard the chat's run works, from its record's reasoning effort or tint: 1.0 for low up to
    // 3.2; none without a run record.
    std::optional<double> runActivityIntensityForThread(const QString &threadID) const;
    std::optional<double> runActivityIntensityForComposingContext(const QUuid &contextID) const;
    // When the unseen finished run of the thread completed; none when the thread has none.
    std::optional<QDateTime> unseenCompletionDateForThread(const QString &threadID) const;

    // The messages a preview shows: the live ones when the thread is shown and loaded, else the
    // cached ones; for a new chat its context's messages merged with its pending run's (the last 48).
    QList<ChatMessage> displayMessagesForThread(const QString &threadID) const;
    QList<ChatMessage> displayMessagesForComposingContext(const QUuid &contextID) const;
    QList<ChatMessage> displayMessages(const ChatDeckConversation &chat) const override;

    void selectThread(const QString &threadID) override;
    void selectComposingContext(const PendingSidebarThread &chat) override;
    void prefetchThread(const QString &threadID) override;
    void archiveThread(const ClaudeThreadSummary &thread) override;
    void setActiveFolderProjectPath(const QString &projectPath) override;
    void startNewThread(const QString &projectPath) override;
    void addProjectToSidebar(const QString &folderPath) override;
    void renameThread(const ClaudeThreadSummary &thread, const QString &title) override;
    void dismissUnseenCompletion(const QString &threadID) override;
    void prefetchThreadForPreview(const QString &threadID) override;
    void loadThreadPreviewImages(const QString &threadID) override;

private:
    // The view model is there to answer.
    bool isLive() const { return !m_window.isNull(); }
    // The live list when the thread is shown and loaded, else its message-cache entry.
    QList<ChatMessage> loadedMessagesForThread(const QString &threadID) const;
    // The thread's messages, as loaded in the window, end with a run cut short when the application
    // ended (InterruptedRun::endsWithInterruptedRun, the rule its conversation shows); for a thread
    // not loaded, its latest stored run was (AgentRunStore::latestRunInterrupted).
    bool endsWithInterruptedRun(const ClaudeThreadSummary &thread) const;
    void publishIfChanged();
    // The run a new chat's pending run has, if any.
    std::optional<QUuid> pendingRunOfComposingContext(const QUuid &contextID) const;

    ChatDeckInputs m_inputs;
    QPointer<const QObject> m_window;
    std::shared_ptr<ChatPreviewImageCatalog> m_imageCatalog;
    ChatDeckItemMemo &m_memo;
    ChatListingFeed m_feed;
    bool m_hasSettlePending = false;
};
