#pragma once

#include "model/claude_effort.h"
#include "model/claude_thread_summary.h"
#include "viewmodel/chats/chat_deck_item.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What the window shows, read at once: the selected thread (by id, and its summary when listed),
// whether a new chat is composed and in which composing context, and the render id of what the
// conversation pane shows ("none" for nothing).
struct ChatDeckSelection {
    std::optional<QString> threadID;
    std::optional<ClaudeThreadSummary> thread;
    bool isComposingNewThread = false;
    std::optional<QUuid> composingContextID;
    QString conversationRenderID = QStringLiteral("none");

    // The window composes a new chat in the pending chat's composing context.
    bool isPendingThreadActive(const PendingSidebarThread &chat) const
    {
        return isComposingNewThread && composingContextID && *composingContextID == chat.composingContextID;
    }
    bool operator==(const ChatDeckSelection &) const = default;
};

// What a chat is doing that its cards, circles and previews show, read when the listing was made.
// For a new chat "working" is its pending run; it is never completed nor interrupted.
struct ChatFacts {
    bool waitsForAnswer = false; // a plan question or a finished plan waits for the user
    bool waitsForApproval = false; // a permission request waits for the user
    bool isWorking = false; // a thread loads, is bound to a run here or runs in another window
    bool isUnseenCompleted = false; // a run finished and the user has not looked at it yet
    bool endsInterrupted = false; // its latest run was cut short when the application ended
    std::optional<ReasoningEnergyTint> runTint; // none without a running run
    std::optional<double> runIntensity; // 1.0 (low) up to 3.2; none without a run record
    std::optional<QDateTime> unseenCompletedAt; // when its unseen finished run completed
    // The render id of the conversation pane for the chat: "draft:<UUID>" for a new chat, the
    // window's for a thread (none for a blank id).
    std::optional<QString> renderID;

    bool operator==(const ChatFacts &) const = default;
};

// The most urgent of: a plan waiting, a permission waiting, working, finished unseen, its latest run
// cut short when the application ended; else done.
ChatDeckStatus chatDeckStatus(const ChatFacts &facts);

// One chat of the window: its card's content (a snapshot made when the chat's content changed) and
// what it is doing now, with the status those facts give.
struct ListedChat {
    ChatDeckItem item;
    ChatFacts facts;
    ChatDeckStatus status = ChatDeckStatus::Done;

    ListedChat() = default;
    ListedChat(ChatDeckItem item, ChatFacts facts)
        : item(std::move(item))
        , facts(std::move(facts))
        , status(chatDeckStatus(this->facts))
    { }

    // The card's snapshot is the same one and the facts are equal.
    bool operator==(const ListedChat &other) const { return item.isSameSnapshot(other.item) && facts == other.facts; }
};

// The run of the chat the window shows (the selected thread, else the active composing context).
struct ShownChatRun {
    bool isWorking = false;
    std::optional<ReasoningEnergyTint> tint;
    std::optional<double> intensity;

    bool operator==(const ShownChatRun &) const = default;
};

// The window's chats, as the chat deck, the notch pill and the recent-chats panel show them, made
// at once: every pending new chat and every primary thread with its facts, newest activity first
// (equal times by id); its threads by project folder as listed; whether a thread-list refresh is
// running; while no thread is listed because the visibility age leaves every thread out, how many
// and where to change it (empty otherwise); what the window shows and its run; the folder a new
// chat starts in when none is chosen (the selected thread's project, else the active folder, else
// the first folder's, else the process's working folder).
struct ChatListing {
    QList<ListedChat> chats;
    QList<ClaudeThreadFolder> folders;
    bool isRefreshing = false;
    QString hiddenThreadsNote;
    ChatDeckSelection selection;
    ShownChatRun shownRun;
    QString currentProjectPath;

    bool operator==(const ChatListing &) const = default;

    // The chats' cards, in the listing's order.
    QList<ChatDeckItem> items() const;
    // The chat of an item id; null when it is not listed.
    const ListedChat *chat(const QString &itemID) const;
    // The chat of a conversation; null when it is not listed.
    const ListedChat *chat(const ChatDeckConversation &conversation) const;
};

// The window's chats as last published: the one value the deck, the notch pill and the recent-chats
// panels derive what they show from. Its owner publishes a new listing whenever something a chat
// shows changed, once per change; the readers hold it by reference. GUI thread.
class ChatListingFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ChatListingFeed() override;

    const ChatListing &current() const { return m_listing; }
    // Stores the listing, then announces it.
    void publish(ChatListing listing);

Q_SIGNALS:
    void published();

private:
    ChatListing m_listing;
};
