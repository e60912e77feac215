#pragma once

#include "model/context_key.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/chat_deck_window.h"
#include "viewmodel/chats/chat_listing.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <utility>

// A window as the deck sees it: what it lists, held in plain members a test sets and published as
// the window's listing (the card content through the real item builder, counting the content
// queries it should ask only when it builds a card anew), and the operations it starts, recorded.
// Selecting a chat changes the selection as the real window would. `Base` is the window's input
// type: the deck's, or one that extends it.
template <typename Base = ChatDeckWindow> class BasicFakeChatDeckWindow : public Base, public ChatCardContent
{
public:
    QList<PendingSidebarThread> pending;
    QList<ClaudeThreadFolder> folderList;
    bool refreshing = false;
    QString hiddenNote;

    QHash<QString, qint64> loadedCounts;
    QHash<QString, qint64> imageRevisions;
    QHash<QString, QStringList> threadImages;
    QSet<QString> unseen, interrupted, planThreads, permissionThreads, busyThreads;
    QHash<QString, ReasoningEnergyTint> threadTints;
    QHash<QString, double> threadIntensities;
    QHash<QString, QDateTime> completions;

    QHash<QUuid, QList<ChatMessage>> contextMessages;
    QHash<QUuid, QList<AIProvider>> contextProviders;
    QHash<QUuid, QString> contextPreviews;
    QHash<QUuid, QStringList> contextImages;
    QSet<QUuid> planContexts, permissionContexts, runContexts;
    QHash<QUuid, ReasoningEnergyTint> contextTints;
    QHash<QUuid, double> contextIntensities;
    QString modelID = QStringLiteral("claude-sonnet-4-5");

    std::optional<QString> selectedID;
    std::optional<ClaudeThreadSummary> selected;
    bool composing = false;
    std::optional<QUuid> activeContext;
    QHash<QString, QString> renderIDs;
    std::optional<QString> shownRenderID; // what the pane shows, when it is not what the selection says
    QString currentProject = QStringLiteral("/work/current");

    // Content queries asked (previews, messages, image paths, providers).
    mutable int contentQueries = 0;

    QStringList selectedThreads;
    QList<QUuid> selectedContexts;
    QStringList prefetched;
    QStringList archived;
    QStringList activeFolders;
    QStringList startedIn;
    QStringList addedFolders;
    QList<std::pair<QString, QString>> renames; // thread id, title as given

    // The listing of the members as they stand.
    ChatListing listing() const
    {
        ChatListing made;
        made.folders = folderList;
        made.isRefreshing = refreshing;
        made.hiddenThreadsNote = hiddenNote;
        made.selection = { selectedID, selected, composing, composing ? activeContext : std::nullopt,
            currentConversationRenderID() };
        made.currentProjectPath = currentProject;
        for (const ChatDeckItem &item : ChatDeckItems::buildChatDeckItems(pending, folderList, *this, memo)) {
            ChatFacts facts;
            if (const ClaudeThreadSummary *thread = item.thread()) {
                const QString &id = thread->id;
                facts = { planThreads.contains(id), permissionThreads.contains(id), busyThreads.contains(id),
                    unseen.contains(id), interrupted.contains(id), optional(threadTints, id),
                    optional(threadIntensities, id), unseen.contains(id) ? optional(completions, id) : std::nullopt,
                    conversationRenderIDForThread(id) };
            } else {
                const QUuid id = item.pending()->composingContextID;
                facts = { planContexts.contains(id), permissionContexts.contains(id), runContexts.contains(id), false,
                    false, optional(contextTints, id), optional(contextIntensities, id), std::nullopt,
                    ContextKey::ofDraft(id) };
            }
            made.chats.append(ListedChat(item, std::move(facts)));
        }
        if (selectedID) {
            made.shownRun = { busyThreads.contains(*selectedID), optional(threadTints, *selectedID),
                optional(threadIntensities, *selectedID) };
        } else if (const std::optional<QUuid> context = made.selection.composingContextID) {
            made.shownRun = { runContexts.contains(*context), optional(contextTints, *context),
                optional(contextIntensities, *context) };
        }
        return made;
    }
    // The window's published listing, brought up to the members first.
    const ChatListingFeed &feed()
    {
        touch();
        return published;
    }
    // Publishes the members' listing: the deck hears of a change.
    void touch() { published.publish(listing()); }

    qint64 messageCountForThread(const QString &id) const override { return loadedCounts.value(id); }
    qint64 chatImageRevision(const QString &id) const override { return imageRevisions.value(id); }
    QStringList imagePathsForThread(const QString &id) const override
    {
        ++contentQueries;
        return threadImages.value(id);
    }
    qint64 messageCountForComposingContext(const QUuid &id) const override { return contextMessages.value(id).size(); }
    QList<ChatMessage> messagesForComposingContext(const QUuid &id) const override
    {
        ++contentQueries;
        return contextMessages.value(id);
    }
    QList<AIProvider> providersForComposingContext(const QUuid &id) const override
    {
        ++contentQueries;
        return contextProviders.value(id);
    }
    std::optional<QString> messagePreviewForComposingContext(const QUuid &id) const override
    {
        ++contentQueries;
        return contextPreviews.contains(id) ? std::optional(contextPreviews.value(id)) : std::nullopt;
    }
    QStringList imagePathsForComposingContext(const QUuid &id) const override
    {
        ++contentQueries;
        return contextImages.value(id);
    }
    QString selectedModelID() const override { return modelID; }

    std::optional<QString> conversationRenderIDForThread(const QString &id) const
    {
        const QString trimmed = id.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return renderIDs.value(trimmed, QStringLiteral("thread:") + trimmed);
    }
    // What the pane shows.
    QString currentConversationRenderID() const
    {
        if (shownRenderID)
            return *shownRenderID;
        if (selectedID && !selectedID->trimmed().isEmpty())
            return *conversationRenderIDForThread(*selectedID);
        if (composing && activeContext)
            return QStringLiteral("draft:") + activeContext->toString(QUuid::WithoutBraces).toUpper();
        return QStringLiteral("none");
    }

    void selectThread(const QString &id) override
    {
        selectedThreads.append(id);
        selectedID = id;
        composing = false;
    }
    void selectComposingContext(const PendingSidebarThread &chat) override
    {
        selectedContexts.append(chat.composingContextID);
        selectedID.reset();
        selected.reset();
        composing = true;
        activeContext = chat.composingContextID;
    }
    void prefetchThread(const QString &id) override { prefetched.append(id); }
    void archiveThread(const ClaudeThreadSummary &thread) override { archived.append(thread.id); }
    void setActiveFolderProjectPath(const QString &path) override { activeFolders.append(path); }
    void startNewThread(const QString &path) override { startedIn.append(path); }
    void addProjectToSidebar(const QString &path) override { addedFolders.append(path); }
    void renameThread(const ClaudeThreadSummary &thread, const QString &title) override
    {
        renames.append({ thread.id, title });
    }

private:
    template <typename Key, typename Value>
    static std::optional<Value> optional(const QHash<Key, Value> &values, const Key &key)
    {
        const auto found = values.constFind(key);
        return found == values.constEnd() ? std::nullopt : std::optional(*found);
    }

    mutable ChatDeckItemMemo memo;
    ChatListingFeed published;
};

using FakeChatDeckWindow = BasicFakeChatDeckWindow<>;

// Test data.
namespace DeckFixture {

inline QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(minute * 60);
}

inline ClaudeThreadSummary thread(const QString &id, int minute, const QString &title = QString())
{
    ClaudeThreadSummary summary;
    summary.id = id;
    summary.title = title.isEmpty() ? QStringLiteral("Thread ") + id : title;
    summary.lastMessageAt = at(minute);
    summary.modifiedAt = at(minute);
    summary.messageCount = 2;
    summary.transcriptPath = QStringLiteral("/transcripts/") + id + QStringLiteral(".jsonl");
    return summary;
}

inline ClaudeThreadFolder folder(const QString &path, const QString &title, QList<ClaudeThreadSummary> threads)
{
    for (ClaudeThreadSummary &summary : threads)
        summary.projectPath = path;
    return { path, title, path, std::move(threads) };
}

inline PendingSidebarThread pendingChat(const QString &id, int minute, QUuid context = QUuid::createUuid())
{
    return { id, context, QStringLiteral("New chat ") + id, QString(), QStringLiteral("Scratch"),
        QStringLiteral("/work/scratch"), at(minute) };
}

inline ChatMessage message(ChatMessage::Role role, const QString &text)
{
    ChatMessage value;
    value.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    value.role = role;
    value.text = text;
    return value;
}

} // namespace DeckFixture
