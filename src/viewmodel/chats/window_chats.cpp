#include "viewmodel/chats/window_chats.h"

#include "messages/chat_preview_images.h"
#include "model/context_key.h"
#include "model/interrupted_run.h"
#include "storage/agent_run_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/chats/run_energy.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/threads/chat_preview_image_catalog.h"
#include "viewmodel/threads/threads.h"

#include <QSet>

namespace {

QList<ChatMessage> previewTail(const QList<ChatMessage> &messages)
{
    return messages.size() > WindowChats::previewWindow ? messages.last(WindowChats::previewWindow) : messages;
}

} // namespace

WindowChats::WindowChats(const ChatDeckInputs &inputs, QObject *parent, ChatDeckItemMemo &memo)
    : NotchChatWindow(parent)
    , m_inputs(inputs)
    , m_window(&inputs.window)
    , m_imageCatalog(std::make_shared<ChatPreviewImageCatalog>(inputs.services.transcripts))
    , m_memo(memo)
{
    m_feed.publish(makeListing());
}

WindowChats::~WindowChats() = default;

void WindowChats::refresh()
{
    publishIfChanged();
    // A change made in several steps is announced at its first: it is listed again, whole, once the
    // event loop turns.
    if (m_hasSettlePending)
        return;
    m_hasSettlePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_hasSettlePending = false;
            publishIfChanged();
        },
        Qt::QueuedConnection);
}

void WindowChats::publishIfChanged()
{
    ChatListing next = makeListing();
    if (!(next == m_feed.current()))
        m_feed.publish(std::move(next));
}

ChatListing WindowChats::makeListing() const
{
    if (!isLive())
        return {};
    ChatListing listing;
    const SidebarState &sidebar = m_inputs.threads.state();
    listing.folders = sidebar.folders.get();
    listing.isRefreshing = m_inputs.session.state().isRefreshing.get();
    listing.hiddenThreadsNote = sidebar.hiddenThreadsNote.get();
    listing.selection = selection();
    listing.currentProjectPath = currentProjectPath();

    // What waits for the user, read once for every chat.
    const WaitingRequests waiting = waitingRequests();

    const QList<ChatDeckItem> items = ChatDeckItems::buildChatDeckItems(
        m_inputs.conversation.state().pendingSidebarThreads.get(), listing.folders, *this, m_memo);
    listing.chats.reserve(items.size());
    for (const ChatDeckItem &item : items) {
        ChatFacts facts;
        if (const ClaudeThreadSummary *thread = item.thread()) {
            const PendingPermissionTarget target{ PendingPermissionTarget::Thread{ thread->id } };
            facts.waitsForAnswer = waiting.plans.contains(target);
            facts.waitsForApproval = waiting.permissions.contains(target);
            facts.isWorking = isThreadBusy(thread->id);
            facts.isUnseenCompleted = isUnseenCompletedThread(thread->id);
            // Asked only where it decides the status.
            facts.endsInterrupted = !facts.waitsForAnswer && !facts.waitsForApproval && !facts.isWorking
                && !facts.isUnseenCompleted && endsWithInterruptedRun(*thread);
            // Only a running run has a tint and a pace, and a thread with one works.
            if (facts.isWorking) {
                facts.runTint = runActivityForThread(thread->id);
                facts.runIntensity = runActivityIntensityForThread(thread->id);
            }
            facts.unseenCompletedAt = unseenCompletionDateForThread(thread->id);
            facts.renderID = conversationRenderIDForThread(thread->id);
        } else {
            const QUuid context = item.pending()->composingContextID;
            const PendingPermissionTarget target{ PendingPermissionTarget::ComposingContext{ context } };
            facts.waitsForAnswer = waiting.plans.contains(target);
            facts.waitsForApproval = waiting.permissions.contains(target);
            facts.isWorking = hasPendingRunForComposingContext(context);
            facts.runTint = runActivityForComposingContext(context);
            facts.runIntensity = runActivityIntensityForComposingContext(context);
            facts.renderID = ContextKey::ofDraft(context);
        }
        listing.chats.append(ListedChat(item, std::move(facts)));
    }

    const ChatDeckSelection &shown = listing.selection;
    if (shown.threadID) {
        listing.shownRun = { isThreadBusy(*shown.threadID), runActivityForThread(*shown.threadID),
            runActivityIntensityForThread(*shown.threadID) };
    } else if (shown.composingContextID) {
        const QUuid context = *shown.composingContextID;
        listing.shownRun = { hasPendingRunForComposingContext(context), runActivityForComposingContext(context),
            runActivityIntensityForComposingContext(context) };
    }
    return listing;
}

QList<ChatMessage> WindowChats::loadedMessagesForThread(const QString &threadID) const
{
    if (m_inputs.conversation.state().selectedThreadID.get() == threadID && !m_inputs.messages.list().isEmpty())
        return m_inputs.messages.list();
    return m_inputs.conversation.cache().cachedMessagesByThreadID.value(threadID);
}

qint64 WindowChats::messageCountForThread(const QString &threadID) const
{
    return isLive() ? loadedMessagesForThread(threadID).size() : 0;
}

qint64 WindowChats::chatImageRevision(const QString &threadID) const
{
    return isLive() ? m_inputs.threads.state().chatImageRevisions.value(threadID) : 0;
}

QStringList WindowChats::imagePathsForThread(const QString &threadID) const
{
    if (!isLive())
        return {};
    const std::optional<ClaudeThreadSummary> thread = m_inputs.threads.threadSummaryForID(threadID);
    QStringList paths = m_inputs.threads.state().historicalChatImagePaths.value(threadID);
    paths.append(ChatPreviewImages::extractMessageImagePaths(
        m_inputs.messageViews.messagesForThread(threadID), thread ? thread->projectPath : QString()));
    return ChatPreviewImages::uniquedPreservingOrder(paths);
}

bool WindowChats::isUnseenCompletedThread(const QString &threadID) const
{
    return isLive() && m_inputs.activity.state().unseenCompletedThreadIDs.get().contains(threadID);
}

bool WindowChats::endsWithInterruptedRun(const ClaudeThreadSummary &thread) const
{
    const QList<ChatMessage> loaded = loadedMessagesForThread(thread.id);
    if (!loaded.isEmpty())
        return InterruptedRun::endsWithInterruptedRun(loaded);
    // Not loaded: the thread's stored runs, as the start closed them.
    return thread.kind == ClaudeThreadKind::Primary && AgentRunStore::latestRunInterrupted(thread.sessionID);
}

WindowChats::WaitingRequests WindowChats::waitingRequests() const
{
    WaitingRequests waiting;
    if (!isLive())
        return waiting;
    // Every window's requests of a thread count, as its card shows in each window of the thread.
    for (const auto &request : m_inputs.requests.plans().sortedPendingPlanInputRequests())
        waiting.plans.insert(request.second.target);
    for (const PendingPermissionRequest &request : m_inputs.requests.permissions().unresolvedPermissionRequests())
        waiting.permissions.insert(request.target);
    return waiting;
}

bool WindowChats::isThreadBusy(const QString &threadID) const
{
    return isLive() && m_inputs.statusQueries.isThreadBusy(threadID);
}

std::optional<ReasoningEnergyTint> WindowChats::runActivityForThread(const QString &threadID) const
{
    if (!isLive())
        return std::nullopt;
    // The owner answers for its own run (and is not asked to ask on, so two windows listing the
    // same thread never ask each other in a circle).
    if (const std::optional<PeerWindow> owner = m_inputs.peers.peerWindowRunningThread(threadID))
        return RunEnergy::tint(owner->runs->state(), owner->views->runIDForThread(threadID));
    return RunEnergy::tint(m_inputs.runs.state(), m_inputs.messageViews.runIDForThread(threadID));
}

qint64 WindowChats::messageCountForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return 0;
    const ConversationState &conversation = m_inputs.conversation.state();
    if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID)
        return m_inputs.messages.list().size();
    return conversation.composingMessagesByContext.value(contextID).size();
}

QList<ChatMessage> WindowChats::messagesForComposingContext(const QUuid &contextID) const
{
    return isLive() ? m_inputs.messageViews.messagesForComposingContext(contextID) : QList<ChatMessage>();
}

QList<AIProvider> WindowChats::providersForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return {};
    QList<AIProvider> providers;
    for (const ChatMessage &message : m_inputs.messageViews.messagesForComposingContext(contextID))
        MessageViews::appendUniqueProvider(providerForMessage(message), providers);
    const RunTableState &runs = m_inputs.runs.state();
    if (const std::optional<QUuid> run = m_inputs.activity.runOfComposingContext(contextID)) {
        std::optional<AIProvider> provider;
        if (const auto entry = runs.runs.constFind(*run); entry != runs.runs.constEnd())
            provider = entry->provider ? entry->provider
                                       : (entry->activeAgentRun ? entry->activeAgentRun->modelProvider : std::nullopt);
        MessageViews::appendUniqueProvider(provider, providers);
    }
    if (providers.isEmpty())
        providers.append(providerForModelID(m_inputs.settings.selectedModelOption().id));
    return providers;
}

std::optional<QString> WindowChats::messagePreviewForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return std::nullopt;
    const QList<ChatMessage> messages = m_inputs.messageViews.messagesForComposingContext(contextID);
    if (!hasPendingRunForComposingContext(contextID)) {
        if (const auto preview = MessageViews::latestMessagePreview(messages))
            return preview->text;
        return std::nullopt;
    }
    // While the run works, the card shows what was asked rather than its partial answer.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role != ChatMessage::Role::User)
            continue;
        if (const auto preview = MessageViews::cleanedPreview(message->text, message->timestamp))
            return preview->text;
    }
    return std::nullopt;
}

QStringList WindowChats::imagePathsForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return {};
    const auto &rows = m_inputs.conversation.state().pendingSidebarThreadByComposingContext;
    const auto row = rows.constFind(contextID);
    return ChatPreviewImages::extractMessageImagePaths(m_inputs.messageViews.messagesForComposingContext(contextID),
        row == rows.constEnd() ? QString() : row->projectPath);
}

std::optional<QUuid> WindowChats::pendingRunOfComposingContext(const QUuid &contextID) const
{
    const auto &pending = m_inputs.activity.state().pendingRunByComposingContext;
    const auto run = pending.constFind(contextID);
    return run == pending.constEnd() ? std::nullopt : std::optional(*run);
}

bool WindowChats::hasPendingRunForComposingContext(const QUuid &contextID) const
{
    return isLive() && pendingRunOfComposingContext(contextID).has_value();
}

std::optional<ReasoningEnergyTint> WindowChats::runActivityForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return std::nullopt;
    const std::optional<QUuid> run = pendingRunOfComposingContext(contextID);
    return run ? RunEnergy::tint(m_inputs.runs.state(), run) : std::nullopt;
}

QString WindowChats::selectedModelID() const
{
    return isLive() ? m_inputs.settings.state().selectedModelID.get() : QString();
}

ChatDeckSelection WindowChats::selection() const
{
    if (!isLive())
        return {};
    const ConversationState &conversation = m_inputs.conversation.state();
    return { conversation.selectedThreadID.get(), conversation.selectedThread.get(),
        conversation.isComposingNewThread.get(), conversation.activeComposingContextID.get(),
        m_inputs.conversation.currentConversationRenderID() };
}

std::optional<QString> WindowChats::conversationRenderIDForThread(const QString &threadID) const
{
    return isLive() ? m_inputs.composingContexts.conversationRenderIDForThread(threadID) : std::nullopt;
}

QString WindowChats::currentProjectPath() const
{
    return isLive() ? m_inputs.threads.currentProjectPath() : QString();
}

void WindowChats::selectThread(const QString &threadID)
{
    if (isLive())
        m_inputs.threads.selectThread(threadID.isEmpty() ? std::nullopt : std::optional(threadID));
}

void WindowChats::selectComposingContext(const PendingSidebarThread &chat)
{
    if (isLive() && !chat.composingContextID.isNull())
        m_inputs.conversation.selectComposingContext(chat.composingContextID);
}

void WindowChats::prefetchThread(const QString &threadID)
{
    if (isLive())
        m_inputs.threads.prefetchThread(threadID, false);
}

void WindowChats::archiveThread(const ClaudeThreadSummary &thread)
{
    if (isLive())
        m_inputs.threads.archiveThread(thread);
}

void WindowChats::setActiveFolderProjectPath(const QString &projectPath)
{
    if (isLive())
        m_inputs.conversation.setActiveFolder(projectPath.isEmpty() ? std::nullopt : std::optional(projectPath));
}

void WindowChats::startNewThread(const QString &projectPath)
{
    if (isLive())
        m_inputs.threads.startNewThread(projectPath);
}

void WindowChats::addProjectToSidebar(const QString &folderPath)
{
    if (isLive())
        m_inputs.threads.addProjectToSidebar(folderPath);
}

void WindowChats::renameThread(const ClaudeThreadSummary &thread, const QString &title)
{
    if (isLive())
        m_inputs.threads.renameThread(thread, title);
}

std::optional<double> WindowChats::runActivityIntensityForThread(const QString &threadID) const
{
    if (!isLive())
        return std::nullopt;
    // The owner answers for its own run.
    if (const std::optional<PeerWindow> owner = m_inputs.peers.peerWindowRunningThread(threadID))
        return RunEnergy::intensity(owner->runs->state(), owner->views->runIDForThread(threadID));
    return RunEnergy::intensity(m_inputs.runs.state(), m_inputs.messageViews.runIDForThread(threadID));
}

std::optional<double> WindowChats::runActivityIntensityForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return std::nullopt;
    const std::optional<QUuid> run = pendingRunOfComposingContext(contextID);
    return run ? RunEnergy::intensity(m_inputs.runs.state(), run) : std::nullopt;
}

std::optional<QDateTime> WindowChats::unseenCompletionDateForThread(const QString &threadID) const
{
    if (!isUnseenCompletedThread(threadID))
        return std::nullopt;
    const auto &dates = m_inputs.activity.state().completionDatesByThreadID;
    const auto date = dates.constFind(threadID);
    return date == dates.constEnd() ? std::nullopt : std::optional(*date);
}

QList<ChatMessage> WindowChats::displayMessagesForThread(const QString &threadID) const
{
    if (!isLive())
        return {};
    return previewTail(
        m_inputs.messageViews.overlayInFlightRunMessages(previewTail(loadedMessagesForThread(threadID)), threadID));
}

QList<ChatMessage> WindowChats::displayMessages(const ChatDeckConversation &chat) const
{
    if (const auto *threadID = std::get_if<QString>(&chat.target))
        return displayMessagesForThread(*threadID);
    return displayMessagesForComposingContext(std::get<QUuid>(chat.target));
}

QList<ChatMessage> WindowChats::displayMessagesForComposingContext(const QUuid &contextID) const
{
    if (!isLive())
        return {};
    const ConversationState &conversation = m_inputs.conversation.state();
    QList<ChatMessage> messages = previewTail(
        conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID
            ? m_inputs.messages.list()
            : conversation.composingMessagesByContext.value(contextID));
    if (const std::optional<QUuid> run = pendingRunOfComposingContext(contextID))
        messages = previewTail(m_inputs.messageViews.applyActiveRunRecordToMessages(messages, *run));
    return messages;
}

void WindowChats::dismissUnseenCompletion(const QString &threadID)
{
    if (isLive())
        m_inputs.activity.markSeen(threadID);
}

void WindowChats::prefetchThreadForPreview(const QString &threadID)
{
    // With the image previews the prefetch also warms the markdown of the cached last messages.
    if (isLive())
        m_inputs.threads.prefetchThread(threadID, true);
}

void WindowChats::loadThreadPreviewImages(const QString &threadID)
{
    if (!isLive())
        return;
    const std::optional<ClaudeThreadSummary> thread = m_inputs.threads.threadSummaryForID(threadID);
    if (!thread)
        return;
    QList<ClaudeThreadSummary> threads{ *thread };
    threads.append(m_inputs.threads.predecessorThreadSummaries(*thread));
    const TaskHandle task = TaskHandle::start();
    BackgroundJob::run(
        this, [catalog = m_imageCatalog, threads, task] { return catalog->latestImagePaths(threads, task); },
        [this, threadID, task](QStringList paths) {
            if (!task.isCancelled() && isLive() && m_inputs.threads.setChatImagePaths(threadID, paths))
                refresh();
        });
}
