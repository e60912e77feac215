#include "viewmodel/conversation/conversation.h"

#include "model/message_text.h"
#include "threads/listed_thread_entries.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"

Conversation::Conversation(const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata,
    RunActivity &activity, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_metadata(metadata)
    , m_activity(activity)
    , m_messages(messages)
{
    m_messageCache = std::make_unique<MessageCacheController>(*this, m_state, m_cache, messages, services, metadata);
    m_contexts = std::make_unique<ComposingContextController>(
        *this, m_state, activity, messages, session, metadata, *m_messageCache);
    m_selection = std::make_unique<SelectionController>(*this, m_state, m_cache, services, session, settings, metadata,
        activity, messages, *m_messageCache, *m_contexts);
    connect(&session, &Session::signedOut, this, &Conversation::signedOut);
}

Conversation::~Conversation() = default;

void Conversation::signedOut()
{
    m_state.selectedThreadLoadTask.cancel();
    m_state.selectedThreadLoadTask = {};
    ++m_state.selectedThreadLoadGeneration;
    for (TaskHandle &task : m_cache.threadPrefetchTasksByThreadID)
        task.cancel();
    m_cache.threadPrefetchTasksByThreadID.clear();
    m_state.optimisticPlanInputMessagesByTarget.clear();
    m_state.composerDraftByContextKey.clear();
    m_state.pendingSteerInstructionsByContextKey.set({});
    m_cache.cachedMessagesByThreadID.clear();
    m_cache.cachedCLIContextInputTokensByThreadID.clear();
    m_cache.cachedTranscriptSignatureByThreadID.clear();
    m_cache.cachedFullThreadHydrationByThreadID.clear();
    m_cache.cachedThreadMessageOrder.clear();
    m_state.conversationRenderIDByThreadID.clear();
    m_state.selectedThreadID.set(std::nullopt);
    m_state.selectedThread.set(std::nullopt);
    m_state.activeFolderProjectPath.set(std::nullopt);
    m_state.activeComposingContextID.set(std::nullopt);
    m_state.loadingThreadID.set(std::nullopt);
    m_state.cliContextInputTokens.set(std::nullopt);
    m_messages.clear();
    m_state.isComposingNewThread.set(false);
    Q_EMIT shownConversationChanged();
}

// --- Which conversation is on screen ---

void Conversation::selectThread(const std::optional<QString> &threadID,
    const std::optional<ClaudeThreadSummary> &listed, const QList<ClaudeThreadSummary> &predecessors)
{
    m_selection->selectThread(threadID, listed, predecessors);
}

void Conversation::startSelectedThreadLoad(
    const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &predecessors)
{
    m_selection->startSelectedThreadLoad(thread, predecessors);
}

void Conversation::setSelectedThreadSummary(const std::optional<ClaudeThreadSummary> &thread)
{
    m_state.selectedThread.set(thread);
}

void Conversation::setSelectedThreadID(const std::optional<QString> &threadID)
{
    m_state.selectedThreadID.set(threadID);
}

void Conversation::clearSelectedThread()
{
    m_state.selectedThreadID.set(std::nullopt);
    m_state.selectedThread.set(std::nullopt);
    m_state.loadingThreadID.set(std::nullopt);
    m_state.cliContextInputTokens.set(std::nullopt);
    m_messages.clear();
    Q_EMIT shownConversationChanged();
}

void Conversation::setLoadingThread(const std::optional<QString> &threadID)
{
    m_state.loadingThreadID.set(threadID);
}

void Conversation::adoptThread(const ClaudeThreadSummary &thread)
{
    m_state.selectedThreadID.set(thread.id);
    m_state.selectedThread.set(thread);
    m_state.activeFolderProjectPath.set(thread.projectPath);
    m_state.isComposingNewThread.set(false);
    m_state.activeComposingContextID.set(std::nullopt);
    m_state.loadingThreadID.set(std::nullopt);
    m_messageCache->updateCachedThreadMessages(thread.id, m_messages.list(), false);
    m_contexts->restoreComposerDraft();
}

void Conversation::followHandoff(const QString &predecessorID, const ClaudeThreadSummary &successor)
{
    m_activity.markSeen(successor.id);
    inheritRenderID(predecessorID, successor.id);
    m_messageCache->updateCachedThreadMessages(successor.id, m_messages.list(), false);
    m_state.selectedThreadID.set(successor.id);
    m_state.selectedThread.set(successor);
    m_state.activeFolderProjectPath.set(successor.projectPath);
}

void Conversation::updateShownThread(const ClaudeThreadSummary &thread, bool leaveNewChat)
{
    m_activity.markSeen(thread.id);
    if (leaveNewChat) {
        m_state.isComposingNewThread.set(false);
        m_state.activeComposingContextID.set(std::nullopt);
    }
    m_state.selectedThread.set(thread);
    m_state.activeFolderProjectPath.set(thread.projectPath);
    m_messageCache->updateCachedThreadMessages(thread.id, m_messages.list(), false);
}

void Conversation::setActiveFolder(const std::optional<QString> &projectPath)
{
    m_state.activeFolderProjectPath.set(projectPath);
}

void Conversation::chooseProject(const QString &projectPath)
{
    m_state.activeFolderProjectPath.set(projectPath);
    Q_EMIT projectContextChanged();
}

void Conversation::showPeerMessages(const QString &threadID, const QList<ChatMessage> &messages)
{
    m_cache.cachedMessagesByThreadID.insert(threadID, messages);
    if (m_state.selectedThreadID.get() != threadID || m_messages.list() == messages)
        return;
    m_state.selectedThreadLoadTask.cancel();
    m_state.selectedThreadLoadTask = {};
    ++m_state.selectedThreadLoadGeneration;
    m_state.loadingThreadID.set(std::nullopt);
    m_messages.show(messages);
}

void Conversation::setContextTokens(std::optional<qint64> tokens)
{
    m_state.cliContextInputTokens.set(tokens);
}

void Conversation::updateBackdropHeight(const QString &renderID, double height)
{
    if (renderID != currentConversationRenderID())
        return;
    const double value = std::max(0.0, height);
    if (std::abs(m_state.siriResponseBackdropHeight.get() - value) > 1.0)
        m_state.siriResponseBackdropHeight.set(value);
}

void Conversation::setSendLiftOff(const ComposerSendLiftOff &liftOff)
{
    m_state.composerSendLiftOff.set(liftOff);
}

std::optional<QString> Conversation::currentComposerContextKey() const
{
    return m_contexts->currentComposerContextKey();
}

QString Conversation::currentConversationRenderID() const
{
    return m_contexts->currentConversationRenderID();
}

std::optional<QString> Conversation::currentProjectPath() const
{
    return m_contexts->currentProjectPath();
}

void Conversation::pruneRenderIDs(const QSet<QString> &listedIDs, const QHash<QString, ClaudeThreadSummary> &absorbed)
{
    m_state.conversationRenderIDByThreadID
        = ListedThreadEntries::renderIDsOfListedThreads(m_state.conversationRenderIDByThreadID, listedIDs, absorbed);
}

void Conversation::inheritRenderID(const QString &fromThreadID, const QString &toThreadID)
{
    auto &renderIDs = m_state.conversationRenderIDByThreadID;
    if (const auto renderID = renderIDs.constFind(fromThreadID); renderID != renderIDs.constEnd())
        renderIDs.insert(toThreadID, *renderID);
}

// --- New chats ---

void Conversation::startNewThread(const QString &projectPath, const QString &folderTitle)
{
    m_contexts->startNewThread(projectPath, folderTitle);
}

void Conversation::selectComposingContext(const QUuid &contextID)
{
    m_contexts->selectComposingContext(contextID);
}

void Conversation::selectNewChatProject(const ClaudeThreadFolder &folder)
{
    m_contexts->selectNewChatProject(folder);
}

std::optional<QString> Conversation::rememberedProjectPath()
{
    return ComposingContextController::rememberedProjectPath();
}

void Conversation::restoreInitialComposingContext(
    const QString &projectPath, const QString &folderTitle, bool remembered)
{
    m_contexts->restoreInitialComposingContext(projectPath, folderTitle, remembered);
}

void Conversation::applyInitialProjectSelection(const QList<ClaudeThreadFolder> &folders)
{
    m_contexts->applyInitialProjectSelection(folders);
}

void Conversation::mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders)
{
    m_contexts->mergeComposingContextsIntoSidebar(folders);
}

void Conversation::bindComposingContextToThread(const ClaudeThreadSummary &thread, bool select, const QUuid &contextID)
{
    const QList<ChatMessage> messages = m_state.composingMessagesByContext.value(contextID);
    if (!messages.isEmpty()) {
        m_metadata.recordThreadMessagePresentations(messages, thread.id);
        m_messageCache->refreshPresentation(thread.id);
        m_messageCache->updateCachedThreadMessages(
            thread.id, m_metadata.applyMessagePresentationMetadata(messages, thread.id), false);
    }
    m_contexts->handOverToThread(contextID, thread.id);
    m_metadata.carryGauntletFlagToThread(contextID, thread.id);
    m_state.sessionIDByComposingContext.remove(contextID);
    if (const auto row = m_state.pendingSidebarThreadByComposingContext.constFind(contextID);
        row != m_state.pendingSidebarThreadByComposingContext.cend())
        m_metadata.recordThreadTitleModelID(row->modelID, thread.id);
    if (!select)
        return;
    const QString draftKey = ComposingContextController::draftKey(contextID);
    const QString threadKey = ComposingContextController::threadKey(thread.id);
    auto &drafts = m_state.composerDraftByContextKey;
    if (!drafts.value(draftKey).isEmpty() && drafts.value(threadKey).isEmpty())
        drafts.insert(threadKey, drafts.value(draftKey));
    if (const auto &steers = m_state.pendingSteerInstructionsByContextKey.get();
        steers.contains(draftKey) && !steers.contains(threadKey)) {
        m_state.pendingSteerInstructionsByContextKey.modify(
            [&](auto &queues) { queues.insert(threadKey, queues.value(draftKey)); });
    }
    adoptThread(thread);
}

QUuid Conversation::ensureComposingContext()
{
    if (!m_state.activeComposingContextID.get())
        m_state.activeComposingContextID.set(QUuid::createUuid());
    return *m_state.activeComposingContextID.get();
}

void Conversation::registerPendingRow(const QUuid &contextID, const PendingSidebarThread &row)
{
    m_state.pendingSidebarThreadByComposingContext.insert(contextID, row);
    m_contexts->rebuildPendingSidebarThreads();
}

void Conversation::setComposingSession(const QUuid &contextID, const QString &sessionID)
{
    m_state.sessionIDByComposingContext.insert(contextID, sessionID);
}

void Conversation::dropComposingContext(const QUuid &contextID, bool keepDraft)
{
    m_state.sessionIDByComposingContext.remove(contextID);
    m_state.pendingSidebarThreadByComposingContext.remove(contextID);
    m_state.composingMessagesByContext.remove(contextID);
    if (!keepDraft) {
        const QString key = ComposingContextController::draftKey(contextID);
        m_state.composerDraftByContextKey.remove(key);
        if (m_state.pendingSteerInstructionsByContextKey.get().contains(key))
            m_state.pendingSteerInstructionsByContextKey.modify([&](auto &queues) { queues.remove(key); });
    }
    m_contexts->rebuildPendingSidebarThreads();
}

void Conversation::appendToComposingContext(const QUuid &contextID, const ChatMessage &message)
{
    m_state.composingMessagesByContext[contextID].append(message);
}

void Conversation::setComposingMessages(const QUuid &contextID, const QList<ChatMessage> &messages)
{
    m_state.composingMessagesByContext.insert(contextID, messages);
}

void Conversation::replaceComposingCard(const QUuid &contextID, const ChatMessage &card, qsizetype shownRow)
{
    // The new chat on screen keeps its list equal to the one shown: the card is replaced there in
    // place too, so neither list is copied while the run streams.
    QList<ChatMessage> &composing = m_state.composingMessagesByContext[contextID];
    if (shownRow >= 0 && composing.size() == m_messages.list().size() && composing.at(shownRow).id == card.id)
        composing[shownRow] = card;
    else
        composing = m_messages.list();
}

void Conversation::removeFromComposingContext(const QUuid &contextID, const QString &messageID)
{
    const auto composing = m_state.composingMessagesByContext.find(contextID);
    if (composing != m_state.composingMessagesByContext.end())
        composing->removeIf([&messageID](const ChatMessage &message) { return message.id == messageID; });
}

void Conversation::insertIntoComposingContextBeforeRunCard(
    const QUuid &contextID, const ChatMessage &message, const QString &runID)
{
    QList<ChatMessage> &messages = m_state.composingMessagesByContext[contextID];
    const auto card = std::ranges::find_if(messages, [&runID](const ChatMessage &candidate) {
        const AgentRunRecord *record = candidate.agentRun();
        return record && record->runID.compare(runID, Qt::CaseInsensitive) == 0;
    });
    messages.insert(card - messages.begin(), message);
}

QList<ChatMessage> Conversation::messagesOfComposingContext(const QUuid &contextID) const
{
    return m_state.composingMessagesByContext.value(contextID);
}

void Conversation::rebuildPendingSidebarThreads()
{
    m_contexts->rebuildPendingSidebarThreads();
}

void Conversation::dropAllComposingContexts()
{
    m_state.sessionIDByComposingContext.clear();
    m_state.composingMessagesByContext.clear();
    m_state.pendingSidebarThreadByComposingContext.clear();
    m_state.pendingSidebarThreads.set({});
}

// --- What each conversation keeps for the composer ---

void Conversation::saveDraft(const QString &text)
{
    m_contexts->saveComposerDraft(text);
}

void Conversation::setSteerQueue(const QString &contextKey, const QList<PendingSteerInstruction> &queue)
{
    m_state.pendingSteerInstructionsByContextKey.modify([&](auto &queues) {
        if (queue.isEmpty())
            queues.remove(contextKey);
        else
            queues.insert(contextKey, queue);
    });
}

void Conversation::pruneContextEntries(const QSet<QString> &listedIDs)
{
    m_state.composerDraftByContextKey
        = ListedThreadEntries::contextEntriesOfListedThreads(m_state.composerDraftByContextKey, listedIDs);
    if (const auto &steers = m_state.pendingSteerInstructionsByContextKey.get();
        ListedThreadEntries::contextEntriesOfListedThreads(steers, listedIDs).size() != steers.size())
        m_state.pendingSteerInstructionsByContextKey.set(
            ListedThreadEntries::contextEntriesOfListedThreads(steers, listedIDs));
}

// --- The message cache ---

void Conversation::updateCachedThreadMessages(const QString &threadID, const QList<ChatMessage> &messages, bool keepAll)
{
    m_messageCache->updateCachedThreadMessages(threadID, messages, keepAll);
}

void Conversation::removeCachedThread(const QString &threadID)
{
    m_messageCache->removeCachedThread(threadID);
}

void Conversation::pruneCaches(const QSet<QString> &listedIDs)
{
    m_messageCache->pruneThreadMessageCaches(listedIDs);
}

void Conversation::prefetchThreadMessages(
    const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews)
{
    m_messageCache->prefetchThreadMessages(thread, window, includeImagePreviews);
}

void Conversation::prefetchThread(const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews)
{
    if (thread.id.isEmpty() || thread.id == m_state.selectedThreadID.get())
        return;
    const QList<ChatMessage> cached = m_cache.cachedMessagesByThreadID.value(thread.id);
    if (!cached.isEmpty()) {
        if (includeImagePreviews)
            m_messageCache->prefetchImageAttachmentPreviews(cached);
        return;
    }
    m_messageCache->prefetchThreadMessages(thread, window, includeImagePreviews);
}

void Conversation::writeTailToCache(const QString &threadID, const QList<ChatMessage> &messages,
    std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature)
{
    if (m_cache.cachedFullThreadHydrationByThreadID.value(threadID, false))
        return;
    m_messageCache->updateCachedThreadMessages(threadID, messages, false);
    m_messageCache->storeReadDetails(threadID, cliContextInputTokens, signature, false);
}

QList<ChatMessage> Conversation::cacheWholeHistory(const ClaudeThreadSummary &thread,
    const ThreadMetadata::Presented &loaded, std::optional<qint64> cliContextInputTokens,
    const std::optional<TranscriptFileSignature> &signature)
{
    return m_selection->cacheLoadedThreadMessages(thread, loaded, cliContextInputTokens, signature);
}

QList<ChatMessage> Conversation::withOptimisticPlanAnswers(
    const QList<ChatMessage> &messages, const QString &threadID) const
{
    return m_messageCache->mergeOptimisticPlanInputMessages(
        messages, PendingPermissionTarget{ PendingPermissionTarget::Thread{ threadID } });
}

void Conversation::refreshPresentation(const QString &threadID)
{
    m_messageCache->refreshPresentation(threadID);
}

bool Conversation::addOptimisticPlanAnswer(const PendingPermissionTarget &target, const ChatMessage &message)
{
    QList<ChatMessage> &answers = m_state.optimisticPlanInputMessagesByTarget[target];
    const QString key = MessageText::normalizedComparisonText(message.text);
    if (std::ranges::any_of(answers,
            [&](const ChatMessage &other) { return MessageText::normalizedComparisonText(other.text) == key; }))
        return false;
    answers.append(message);
    return true;
}

void Conversation::clearOptimisticPlanAnswers()
{
    m_state.optimisticPlanInputMessagesByTarget.clear();
}

void Conversation::cancelPrefetch(const QString &threadID)
{
    if (auto task = m_cache.threadPrefetchTasksByThreadID.take(threadID); task.isRunning())
        task.cancel();
}
