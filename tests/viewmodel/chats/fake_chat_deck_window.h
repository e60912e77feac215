#pragma once

#include "viewmodel/chats/chat_deck_window.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <utility>

// A window as the deck sees it, held in plain members a test sets, counting the content queries the
// deck should ask only when it builds a card anew, and recording the operations it starts.
// Selecting a chat changes the selection as the real window would. `Base` is the window's input
// type: the deck's, or one that extends it.
template <typename Base = ChatDeckWindow> class BasicFakeChatDeckWindow : public Base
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

    QHash<QUuid, QList<ChatMessage>> contextMessages;
    QHash<QUuid, QList<AIProvider>> contextProviders;
    QHash<QUuid, QString> contextPreviews;
    QHash<QUuid, QStringList> contextImages;
    QSet<QUuid> planContexts, permissionContexts, runContexts;
    QHash<QUuid, ReasoningEnergyTint> contextTints;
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

    ChatDeckListing listing() const override { return { pending, folderList, refreshing, hiddenNote }; }

    qint64 messageCountForThread(const QString &id) const override { return loadedCounts.value(id); }
    qint64 chatImageRevision(const QString &id) const override { return imageRevisions.value(id); }
    QStringList imagePathsForThread(const QString &id) const override
    {
        ++contentQueries;
        return threadImages.value(id);
    }
    bool isUnseenCompletedThread(const QString &id) const override { return unseen.contains(id); }
    bool endsWithInterruptedRun(const QString &id) const override { return interrupted.contains(id); }
    bool hasPendingPlanRequestForThread(const QString &id) const override { return planThreads.contains(id); }
    bool hasPendingPermissionRequestForThread(const QString &id) const override
    {
        return permissionThreads.contains(id);
    }
    bool isThreadBusy(const QString &id) const override { return busyThreads.contains(id); }
    std::optional<ReasoningEnergyTint> runActivityForThread(const QString &id) const override
    {
        return threadTints.contains(id) ? std::optional(threadTints.value(id)) : std::nullopt;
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
    bool hasPendingPlanRequestForPendingThread(const PendingSidebarThread &chat) const override
    {
        return planContexts.contains(chat.composingContextID);
    }
    bool hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &chat) const override
    {
        return permissionContexts.contains(chat.composingContextID);
    }
    bool hasPendingRunForComposingContext(const QUuid &id) const override { return runContexts.contains(id); }
    std::optional<ReasoningEnergyTint> runActivityForComposingContext(const QUuid &id) const override
    {
        return contextTints.contains(id) ? std::optional(contextTints.value(id)) : std::nullopt;
    }
    QString selectedModelID() const override { return modelID; }

    ChatDeckSelection selection() const override
    {
        return { selectedID, selected, composing, composing ? activeContext : std::nullopt,
            currentConversationRenderID() };
    }
    std::optional<QString> conversationRenderIDForThread(const QString &id) const override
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
    QString currentProjectPath() const override { return currentProject; }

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

    // Tells the deck that something changed.
    void touch() { Q_EMIT this->changed(); }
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
