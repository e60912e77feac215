#include "viewmodel/conversation/composing_context_controller.h"

#include "platform/preferences.h"
#include "threads/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

ComposingContextController::ComposingContextController(Conversation &owner, ConversationState &conversation,
    RunActivity &activity, Messages &messages, Session &session, ThreadMetadata &metadata,
    MessageCacheController &cache)
    : m_owner(owner)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_session(session)
    , m_metadata(metadata)
    , m_cache(cache)
{
    // The project chosen for new chats is remembered for the next start.
    m_conversation.activeFolderProjectPath.addObserver([this](const std::optional<QString> &previous) {
        const std::optional<QString> &path = m_conversation.activeFolderProjectPath.get();
        if (path && previous != path)
            Preferences::instance().set(Preferences::lastActiveProjectPath, *path);
    });
}

std::optional<QString> ComposingContextController::currentComposerContextKey() const
{
    const ConversationState &conversation = m_conversation;
    if (conversation.isComposingNewThread.get()) {
        if (const auto &context = conversation.activeComposingContextID.get())
            return draftKey(*context);
        return std::nullopt;
    }
    if (const auto &threadID = conversation.selectedThreadID.get())
        return threadKey(*threadID);
    if (const auto &thread = conversation.selectedThread.get())
        return threadKey(thread->id);
    return std::nullopt;
}

std::optional<QString> ComposingContextController::conversationRenderIDForThread(const QString &threadID) const
{
    const QString trimmed = threadID.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto &stored = m_conversation.conversationRenderIDByThreadID;
    if (const auto found = stored.constFind(trimmed); found != stored.constEnd())
        return *found;
    return threadKey(trimmed);
}

QString ComposingContextController::currentConversationRenderID() const
{
    const ConversationState &conversation = m_conversation;
    if (const auto &threadID = conversation.selectedThreadID.get()) {
        if (auto renderID = conversationRenderIDForThread(*threadID))
            return *renderID;
    }
    if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get())
        return draftKey(*conversation.activeComposingContextID.get());
    return u"none"_s;
}

void ComposingContextController::carryConversationRenderID(const QUuid &contextID, const QString &threadID)
{
    const QString trimmed = threadID.trimmed();
    if (trimmed.isEmpty())
        return;
    auto &stored = m_conversation.conversationRenderIDByThreadID;
    if (!stored.value(trimmed).isEmpty())
        return;
    stored.insert(trimmed, draftKey(contextID));
}

void ComposingContextController::startNewThread(const QString &projectPath, const QString &folderTitle)
{
    ConversationState &conversation = m_conversation;
    m_conversation.initialProjectSelectionContextID.reset();
    const QUuid contextID = QUuid::createUuid();
    m_conversation.activeFolderProjectPath.set(projectPath);
    conversation.isComposingNewThread.set(true);
    conversation.activeComposingContextID.set(contextID);
    conversation.composingMessagesByContext.insert(contextID, {});
    conversation.loadingThreadID.set(std::nullopt);
    conversation.cliContextInputTokens.set(std::nullopt);
    conversation.selectedThreadID.set(std::nullopt);
    conversation.selectedThread.set(std::nullopt);
    conversation.siriResponseBackdropHeight.set(0);
    m_messages.show({});
    Q_EMIT m_owner.shownConversationChanged();
    restoreComposerDraft();
    m_session.showStatus(u"New thread in "_s + folderTitle);
    Q_EMIT m_owner.projectContextChanged();
}

void ComposingContextController::selectComposingContext(const QUuid &contextID)
{
    const auto &rows = m_conversation.pendingSidebarThreadByComposingContext;
    const auto row = rows.constFind(contextID);
    if (row == rows.constEnd())
        return;
    const PendingSidebarThread pending = *row;
    ConversationState &conversation = m_conversation;
    conversation.isComposingNewThread.set(true);
    conversation.activeComposingContextID.set(contextID);
    conversation.selectedThreadID.set(std::nullopt);
    conversation.selectedThread.set(std::nullopt);
    conversation.loadingThreadID.set(std::nullopt);
    conversation.cliContextInputTokens.set(std::nullopt);
    m_messages.show(conversation.composingMessagesByContext.value(contextID));
    Q_EMIT m_owner.shownConversationChanged();
    restoreComposerDraft();
    m_session.showStatus(m_activity.runOfComposingContext(contextID) ? u"Running Claude CLI..."_s
                                                                     : u"New thread in "_s + pending.folderTitle);
    Q_EMIT m_owner.projectContextChanged();
}

void ComposingContextController::selectNewChatProject(const ClaudeThreadFolder &folder)
{
    ConversationState &conversation = m_conversation;
    const bool emptyStage = conversation.isComposingNewThread.get() && !conversation.selectedThread.get()
        && m_messages.list().isEmpty() && conversation.activeComposingContextID.get();
    if (emptyStage) {
        if (m_conversation.activeFolderProjectPath.get() == folder.projectPath)
            return;
        m_conversation.initialProjectSelectionContextID.reset();
        m_conversation.activeFolderProjectPath.set(folder.projectPath);
        m_session.showStatus(u"New thread in "_s + folder.title);
        Q_EMIT m_owner.projectContextChanged();
        return;
    }
    m_conversation.activeFolderProjectPath.set(folder.projectPath);
    startNewThread(folder.projectPath, folder.title);
}

void ComposingContextController::saveComposerDraft(const QString &text)
{
    const std::optional<QString> key = currentComposerContextKey();
    if (!key)
        return;
    if (text.isEmpty())
        m_conversation.composerDraftByContextKey.remove(*key);
    else
        m_conversation.composerDraftByContextKey.insert(*key, text);
}

void ComposingContextController::restoreComposerDraft()
{
    const std::optional<QString> key = currentComposerContextKey();
    Q_EMIT m_owner.composerContextEntered(key ? m_conversation.composerDraftByContextKey.value(*key) : QString());
}

void ComposingContextController::rebuildPendingSidebarThreads()
{
    QList<PendingSidebarThread> rows = m_conversation.pendingSidebarThreadByComposingContext.values();
    std::ranges::stable_sort(rows, pendingSidebarThreadPrecedes);
    m_conversation.pendingSidebarThreads.set(std::move(rows));
}

void ComposingContextController::mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders)
{
    ConversationState &conversation = m_conversation;
    ConversationState &runs = m_conversation;
    // The listed threads are pointed at, not copied: a long history has thousands.
    QList<const ClaudeThreadSummary *> all;
    if (!runs.pendingSidebarThreadByComposingContext.isEmpty()) {
        for (const ClaudeThreadFolder &folder : folders) {
            for (const ClaudeThreadSummary &thread : folder.threads)
                all.append(&thread);
        }
    }
    std::optional<std::pair<ClaudeThreadSummary, QUuid>> shown;
    if (!all.isEmpty()) {
        std::ranges::stable_sort(all,
            [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return threadSummaryPrecedes(*a, *b); });
        QHash<QString, const ClaudeThreadSummary *> bySession;
        for (const ClaudeThreadSummary *thread : std::as_const(all)) {
            const ClaudeThreadSummary *&slot = bySession[thread->sessionID];
            if (!slot || (slot->kind != ClaudeThreadKind::Primary && thread->kind == ClaudeThreadKind::Primary))
                slot = thread;
        }
        const auto rows = runs.pendingSidebarThreadByComposingContext;
        for (const auto &[contextID, row] : rows.asKeyValueRange()) {
            const QString session = conversation.sessionIDByComposingContext.value(contextID).trimmed();
            const ClaudeThreadSummary *found = session.isEmpty() ? nullptr : bySession.value(session);
            if (!found)
                continue;
            const ClaudeThreadSummary thread = *found;
            const QList<ChatMessage> messages = conversation.composingMessagesByContext.value(contextID);
            if (!messages.isEmpty()) {
                m_metadata.recordThreadMessagePresentations(messages, thread.id);
                m_cache.refreshPresentation(thread.id);
                m_cache.updateCachedThreadMessages(
                    thread.id, m_metadata.applyMessagePresentationMetadata(messages, thread.id), false);
            }
            const QString fromKey = draftKey(contextID);
            const QString toKey = threadKey(thread.id);
            auto &drafts = conversation.composerDraftByContextKey;
            if (!drafts.value(fromKey).trimmed().isEmpty() && !drafts.contains(toKey))
                drafts.insert(toKey, drafts.value(fromKey));
            drafts.remove(fromKey);
            auto steers = conversation.pendingSteerInstructionsByContextKey.get();
            if (steers.contains(fromKey) || steers.contains(toKey)) {
                if (!steers.value(fromKey).isEmpty() && !steers.contains(toKey))
                    steers.insert(toKey, steers.value(fromKey));
                steers.remove(fromKey);
                conversation.pendingSteerInstructionsByContextKey.set(std::move(steers));
            }
            m_metadata.carryGauntletFlagToThread(contextID, thread.id);
            m_metadata.recordThreadTitleModelID(row.modelID, thread.id);
            handOverToThread(contextID, thread.id);
            conversation.sessionIDByComposingContext.remove(contextID);
            runs.pendingSidebarThreadByComposingContext.remove(contextID);
            conversation.composingMessagesByContext.remove(contextID);
            if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID)
                shown = std::pair{ thread, contextID };
        }
    }
    rebuildPendingSidebarThreads();
    if (shown)
        m_owner.adoptThread(shown->first);
}

void ComposingContextController::bindPendingRunToThread(const QUuid &contextID, const QString &threadID)
{
    if (m_activity.moveToThread(contextID, threadID))
        rebuildPendingSidebarThreads();
}

void ComposingContextController::handOverToThread(const QUuid &contextID, const QString &threadID)
{
    // Noted first: the run, its requests and the selection move to the thread one after the other,
    // and a request's card must not leave the screen (and take the keyboard's focus with it) between.
    m_conversation.threadOfComposingContext.insert(contextID, threadID);
    bindPendingRunToThread(contextID, threadID);
    carryConversationRenderID(contextID, threadID);
    auto &answers = m_conversation.optimisticPlanInputMessagesByTarget;
    if (const QList<ChatMessage> carried
        = answers.take(PendingPermissionTarget{ PendingPermissionTarget::ComposingContext{ contextID } });
        !carried.isEmpty())
        answers[PendingPermissionTarget{ PendingPermissionTarget::Thread{ threadID } }].append(carried);
    Q_EMIT m_owner.composingContextBecameThread(contextID, threadID);
}

std::optional<QString> ComposingContextController::currentProjectPath() const
{
    if (const auto &thread = m_conversation.selectedThread.get())
        return thread->projectPath;
    return m_conversation.activeFolderProjectPath.get();
}

std::optional<QString> ComposingContextController::rememberedProjectPath()
{
    if (Preferences::instance().isStored(Preferences::lastActiveProjectPath)) {
        const QString path = Preferences::instance().value(Preferences::lastActiveProjectPath);
        if (path != u"/"_s && !path.isEmpty() && QFileInfo(path).isDir())
            return path;
    }
    return std::nullopt;
}

void ComposingContextController::restoreInitialComposingContext(
    const QString &projectPath, const QString &folderTitle, bool remembered)
{
    if (!m_conversation.needsInitialComposingContext)
        return;
    m_conversation.needsInitialComposingContext = false;
    const ConversationState &conversation = m_conversation;
    if (conversation.isComposingNewThread.get() || conversation.selectedThreadID.get()
        || conversation.selectedThread.get())
        return;
    startNewThread(projectPath, folderTitle);
    if (!remembered)
        m_conversation.initialProjectSelectionContextID = conversation.activeComposingContextID.get();
}

void ComposingContextController::applyInitialProjectSelection(const QList<ClaudeThreadFolder> &folders)
{
    const ConversationState &conversation = m_conversation;
    if (!m_conversation.initialProjectSelectionContextID)
        return;
    // What the user typed in the new chat is its draft.
    const std::optional<QString> key = currentComposerContextKey();
    const bool movedOn = !conversation.isComposingNewThread.get() || !m_messages.list().isEmpty()
        || (key && !m_conversation.composerDraftByContextKey.value(*key).isEmpty());
    if (conversation.activeComposingContextID.get() != m_conversation.initialProjectSelectionContextID || movedOn) {
        m_conversation.initialProjectSelectionContextID.reset();
        return;
    }
    const auto recent = SidebarRules::mostRecentPrimaryThread(folders);
    if (!recent)
        return;
    for (const ClaudeThreadFolder &folder : folders) {
        if (folder.projectPath == recent->projectPath) {
            m_conversation.initialProjectSelectionContextID.reset();
            selectNewChatProject(folder);
            return;
        }
    }
}
