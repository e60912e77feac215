#include "viewmodel/conversation/composing_context_controller.h"

#include "platform/user_defaults.h"
#include "runs/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

ComposingContextController::ComposingContextController(WindowState &state, RunActivity &activity, Messages &messages,
    Session &session, WindowOperations &operations, ThreadMetadata &metadata, MessageCacheController &cache)
    : m_state(state)
    , m_activity(activity)
    , m_messages(messages)
    , m_session(session)
    , m_operations(operations)
    , m_metadata(metadata)
    , m_cache(cache)
{
    // The project chosen for new chats is remembered for the next start.
    m_state.sidebar.activeFolderProjectPath.addObserver([this](const std::optional<QString> &previous) {
        const std::optional<QString> &path = m_state.sidebar.activeFolderProjectPath.get();
        if (path && previous != path)
            UserDefaults::setValue(lastActiveProjectPathKey, *path);
    });
}

QString ComposingContextController::draftKey(const QUuid &contextID)
{
    return u"draft:"_s + contextID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> ComposingContextController::currentComposerContextKey() const
{
    const ConversationState &conversation = m_state.conversation;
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
    const auto &stored = m_state.conversation.conversationRenderIDByThreadID;
    if (const auto found = stored.constFind(trimmed); found != stored.constEnd())
        return *found;
    return threadKey(trimmed);
}

QString ComposingContextController::currentConversationRenderID() const
{
    const ConversationState &conversation = m_state.conversation;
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
    auto &stored = m_state.conversation.conversationRenderIDByThreadID;
    if (!stored.value(trimmed).isEmpty())
        return;
    stored.insert(trimmed, draftKey(contextID));
}

QString ComposingContextController::folderTitleForProjectPath(const QString &projectPath) const
{
    return SidebarRules::folderTitleForProjectPath(
        projectPath, m_state.sidebar.folders.get(), m_state.sidebar.folderTitleOverrides);
}

void ComposingContextController::startNewThread(const QString &projectPath)
{
    ConversationState &conversation = m_state.conversation;
    m_state.sidebar.initialProjectSelectionContextID.reset();
    conversation.deferredThreadSend.reset();
    const QUuid contextID = QUuid::createUuid();
    m_state.sidebar.activeFolderProjectPath.set(projectPath);
    conversation.isComposingNewThread.set(true);
    conversation.activeComposingContextID.set(contextID);
    conversation.composingMessagesByContext.insert(contextID, {});
    conversation.loadingThreadID.set(std::nullopt);
    conversation.cliContextInputTokens.set(std::nullopt);
    conversation.selectedThreadID.set(std::nullopt);
    conversation.selectedThread.set(std::nullopt);
    conversation.siriResponseBackdropHeight.set(0);
    m_messages.show({});
    WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
    restoreComposerDraft();
    m_session.showStatus(u"New thread in "_s + folderTitleForProjectPath(projectPath));
    WindowOperations::call(m_operations.refreshGitState);
}

void ComposingContextController::selectComposingContext(const QUuid &contextID)
{
    const auto &rows = m_state.runs.pendingSidebarThreadByComposingContext;
    const auto row = rows.constFind(contextID);
    if (row == rows.constEnd())
        return;
    const PendingSidebarThread pending = *row;
    ConversationState &conversation = m_state.conversation;
    conversation.isComposingNewThread.set(true);
    conversation.activeComposingContextID.set(contextID);
    conversation.selectedThreadID.set(std::nullopt);
    conversation.selectedThread.set(std::nullopt);
    conversation.loadingThreadID.set(std::nullopt);
    conversation.cliContextInputTokens.set(std::nullopt);
    m_messages.show(conversation.composingMessagesByContext.value(contextID));
    WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
    restoreComposerDraft();
    m_session.showStatus(m_state.activity.pendingRunByComposingContext.contains(contextID)
            ? u"Running Claude CLI..."_s
            : u"New thread in "_s + pending.folderTitle);
    WindowOperations::call(m_operations.refreshGitState);
}

std::optional<QString> ComposingContextController::newChatProjectTitle() const
{
    std::optional<QString> path;
    if (const auto &thread = m_state.conversation.selectedThread.get())
        path = thread->projectPath;
    else
        path = m_state.sidebar.activeFolderProjectPath.get();
    if (!path)
        return std::nullopt;
    return folderTitleForProjectPath(*path);
}

void ComposingContextController::selectNewChatProject(const ClaudeThreadFolder &folder)
{
    ConversationState &conversation = m_state.conversation;
    const bool emptyStage = conversation.isComposingNewThread.get() && !conversation.selectedThread.get()
        && m_messages.list().isEmpty() && conversation.activeComposingContextID.get();
    if (emptyStage) {
        if (m_state.sidebar.activeFolderProjectPath.get() == folder.projectPath)
            return;
        m_state.sidebar.initialProjectSelectionContextID.reset();
        m_state.sidebar.activeFolderProjectPath.set(folder.projectPath);
        m_session.showStatus(u"New thread in "_s + folderTitleForProjectPath(folder.projectPath));
        WindowOperations::call(m_operations.refreshGitState);
        return;
    }
    m_state.sidebar.activeFolderProjectPath.set(folder.projectPath);
    startNewThread(folder.projectPath);
}

void ComposingContextController::saveComposerDraft()
{
    if (m_state.conversation.isProgrammaticComposerTextUpdate || !m_operations.composerText)
        return;
    const std::optional<QString> key = currentComposerContextKey();
    if (!key)
        return;
    const QString text = m_operations.composerText();
    if (text.isEmpty())
        m_state.conversation.composerDraftByContextKey.remove(*key);
    else
        m_state.conversation.composerDraftByContextKey.insert(*key, text);
}

void ComposingContextController::restoreComposerDraft()
{
    const std::optional<QString> key = currentComposerContextKey();
    const QString draft = key ? m_state.conversation.composerDraftByContextKey.value(*key) : QString();
    // The composer closes its skill picker on this write, whether or not the text changes.
    m_state.conversation.isProgrammaticComposerTextUpdate = true;
    WindowOperations::call(m_operations.setComposerTextProgrammatically, draft);
    m_state.conversation.isProgrammaticComposerTextUpdate = false;
}

void ComposingContextController::rebuildPendingSidebarThreads()
{
    QList<PendingSidebarThread> rows = m_state.runs.pendingSidebarThreadByComposingContext.values();
    std::ranges::stable_sort(rows, pendingSidebarThreadPrecedes);
    m_state.sidebar.pendingSidebarThreads.set(std::move(rows));
}

void ComposingContextController::mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders)
{
    ConversationState &conversation = m_state.conversation;
    RunTableState &runs = m_state.runs;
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
            bindPendingRunToThread(contextID, thread.id);
            carryConversationRenderID(contextID, thread.id);
            conversation.sessionIDByComposingContext.remove(contextID);
            runs.pendingSidebarThreadByComposingContext.remove(contextID);
            conversation.composingMessagesByContext.remove(contextID);
            if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID)
                shown = std::pair{ thread, contextID };
        }
    }
    rebuildPendingSidebarThreads();
    if (!shown)
        return;
    const ClaudeThreadSummary &thread = shown->first;
    conversation.selectedThreadID.set(thread.id);
    conversation.selectedThread.set(thread);
    m_state.sidebar.activeFolderProjectPath.set(thread.projectPath);
    conversation.isComposingNewThread.set(false);
    conversation.activeComposingContextID.set(std::nullopt);
    conversation.loadingThreadID.set(std::nullopt);
    m_cache.updateCachedThreadMessages(thread.id, m_messages.list(), false);
    restoreComposerDraft();
}

void ComposingContextController::bindPendingRunToThread(const QUuid &contextID, const QString &threadID)
{
    if (m_activity.moveToThread(contextID, threadID))
        rebuildPendingSidebarThreads();
}

QString ComposingContextController::currentProjectPath() const
{
    if (const auto &thread = m_state.conversation.selectedThread.get())
        return thread->projectPath;
    if (const auto &path = m_state.sidebar.activeFolderProjectPath.get())
        return *path;
    if (!m_state.sidebar.folders.get().isEmpty())
        return m_state.sidebar.folders.get().first().projectPath;
    return QDir::currentPath();
}

void ComposingContextController::restoreInitialComposingContext()
{
    SidebarState &sidebar = m_state.sidebar;
    if (!sidebar.needsInitialComposingContext)
        return;
    sidebar.needsInitialComposingContext = false;
    const ConversationState &conversation = m_state.conversation;
    if (conversation.isComposingNewThread.get() || conversation.selectedThreadID.get()
        || conversation.selectedThread.get())
        return;
    std::optional<QString> remembered;
    if (const auto stored = UserDefaults::value(lastActiveProjectPathKey)) {
        const QString path = stored->toString();
        if (path != u"/"_s && !path.isEmpty() && QFileInfo(path).isDir())
            remembered = path;
    }
    startNewThread(remembered.value_or(currentProjectPath()));
    if (!remembered)
        sidebar.initialProjectSelectionContextID = conversation.activeComposingContextID.get();
}

void ComposingContextController::applyInitialProjectSelection()
{
    SidebarState &sidebar = m_state.sidebar;
    const ConversationState &conversation = m_state.conversation;
    if (!sidebar.initialProjectSelectionContextID)
        return;
    const bool movedOn = !conversation.isComposingNewThread.get() || !m_messages.list().isEmpty()
        || (m_operations.composerText && !m_operations.composerText().isEmpty());
    if (conversation.activeComposingContextID.get() != sidebar.initialProjectSelectionContextID || movedOn) {
        sidebar.initialProjectSelectionContextID.reset();
        return;
    }
    const auto recent = SidebarRules::mostRecentPrimaryThread(sidebar.folders.get());
    if (!recent)
        return;
    for (const ClaudeThreadFolder &folder : sidebar.folders.get()) {
        if (folder.projectPath == recent->projectPath) {
            sidebar.initialProjectSelectionContextID.reset();
            selectNewChatProject(folder);
            return;
        }
    }
}
