#include "viewmodel/flows/post_run_refresh.h"

#include "model/answer_identity.h"
#include "platform/chat_completion_notification_center.h"
#include "platform/clock.h"
#include "storage/thread_message_load_options.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/titles/thread_title_controller.h"

using namespace Qt::StringLiterals;

namespace {

QList<ClaudeThreadSummary> threadsNewestFirst(const QList<ClaudeThreadFolder> &folders)
{
    QList<ClaudeThreadSummary> threads;
    for (const ClaudeThreadFolder &folder : folders)
        threads.append(folder.threads);
    std::ranges::stable_sort(threads,
        [](const ClaudeThreadSummary &a, const ClaudeThreadSummary &b) { return a.modifiedAt > b.modifiedAt; });
    return threads;
}

const ClaudeThreadSummary *findThread(const QList<ClaudeThreadSummary> &threads, const QString &id)
{
    const auto found = std::ranges::find_if(threads, [&id](const ClaudeThreadSummary &t) { return t.id == id; });
    return found == threads.end() ? nullptr : &*found;
}

// The run's thread among the listed ones: its session and provider, a primary thread first.
std::optional<ClaudeThreadSummary> threadForSession(
    const std::optional<QString> &sessionID, const QList<ClaudeThreadSummary> &threads, AIProvider provider)
{
    if (!sessionID || sessionID->isEmpty())
        return std::nullopt;
    std::optional<ClaudeThreadSummary> first;
    for (const ClaudeThreadSummary &thread : threads) {
        if (thread.sessionID != *sessionID || thread.provider != provider)
            continue;
        if (thread.kind == ClaudeThreadKind::Primary)
            return thread;
        if (!first)
            first = thread;
    }
    return first;
}

} // namespace

PostRunRefresh::PostRunRefresh(const Settings &settings, Conversation &conversation, RunActivity &activity,
    SoundRequests &sounds, const Messages &messages, Session &session, const Services &services,
    ThreadTitleController &titles, QObject *window, Threads &threads, ThreadMetadata &metadata)
    : m_settings(settings)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_sounds(sounds)
    , m_messages(messages)
    , m_session(session)
    , m_services(services)
    , m_titles(titles)
    , m_window(window)
    , m_threads(threads)
    , m_metadata(metadata)
{ }

void PostRunRefresh::markThreadCompleted(const QString &threadID)
{
    if (threadID.isEmpty())
        return;
    m_activity.announceCompletion(threadID, m_services.clock->now());
    if (m_conversation.state().selectedThreadID.get() == threadID) {
        m_activity.markSeen(threadID);
        return;
    }
    m_activity.markCompleted(threadID, m_services.clock->now(), true);
}

std::optional<QDateTime> PostRunRefresh::threadVisibilityCutoffDate() const
{
    const int days = m_settings.state().threadVisibilityMaxAgeDays.get();
    if (days < 1)
        return std::nullopt;
    return m_services.clock->now().addDays(-days);
}

void PostRunRefresh::rebuildThreadList(const PostRunRefreshInputs &inputs)
{
    const std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        m_window,
        [transcripts, since = inputs.modifiedSince] {
            return transcripts ? transcripts->loadThreadSummaries(since, {}) : QList<ClaudeThreadFolder>();
        },
        [this, inputs](const QList<ClaudeThreadFolder> &loaded) { applyThreadList(inputs, loaded); });
}

void PostRunRefresh::applyThreadList(const PostRunRefreshInputs &inputs, const QList<ClaudeThreadFolder> &loaded)
{
    const ConversationState &conversation = m_conversation.state();
    const SidebarState &sidebar = m_threads.state();

    const QList<ClaudeThreadFolder> firstFolders = m_threads.showLoadedList(loaded);
    QSet<QString> listedIDs;
    for (const ClaudeThreadFolder &folder : firstFolders) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            listedIDs.insert(thread.id);
    }
    m_conversation.pruneRenderIDs(listedIDs, sidebar.absorbedPredecessorThreadsByID);
    QList<ClaudeThreadSummary> sorted = threadsNewestFirst(sidebar.folders.get());
    const std::optional<QString> sessionID = inputs.sessionID && !inputs.sessionID->trimmed().isEmpty()
        ? std::optional(inputs.sessionID->trimmed())
        : std::nullopt;
    const std::optional<ClaudeThreadSummary> discovered = threadForSession(sessionID, sorted, inputs.provider);
    m_activity.keepMarksOf(listedIDs);
    const bool selectOnBind = inputs.startedInComposingContext && conversation.isComposingNewThread.get()
        && inputs.composingContextID && conversation.activeComposingContextID.get() == inputs.composingContextID
        && !conversation.selectedThreadID.get();

    std::optional<QString> target = inputs.threadID;
    bool handedOver = false;

    // A hand-off run's new thread continues the thread the run was sent into.
    if (const std::optional<RunHandoff> found = m_activity.handoff(inputs.runID)) {
        const RunHandoff &handoff = *found;
        if (discovered && discovered->id != handoff.predecessorThreadID) {
            m_metadata.linkHandoffSuccessor(discovered->id, handoff.predecessorThreadID, QString());
            m_metadata.carryGauntletFlagBetweenThreads(handoff.predecessorThreadID, discovered->id);
            m_threads.setTitleOverrideIfMissing(discovered->id, handoff.title);
            m_threads.showLoadedList(loaded);
            sorted = threadsNewestFirst(sidebar.folders.get());
            if (conversation.selectedThreadID.get() == handoff.predecessorThreadID)
                m_conversation.followHandoff(handoff.predecessorThreadID, *discovered);
            target = discovered->id;
        }
        m_activity.endHandoff(inputs.runID);
    }

    // The selected thread left the list: its hand-off successor, else the latest primary thread.
    if (const auto &selected = conversation.selectedThreadID.get();
        selected && !findThread(threadsNewestFirst(sidebar.folders.get()), *selected)) {
        QSet<QString> ids;
        for (const ClaudeThreadFolder &folder : sidebar.folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads)
                ids.insert(thread.id);
        }
        const std::optional<QString> replacement
            = m_threads.resolveSelectionAfterReload(*selected, ids, sidebar.folders.get());
        m_conversation.setSelectedThreadID(replacement);
        m_threads.selectThread(replacement);
    }

    const auto bind = [&](const ClaudeThreadSummary &thread, bool select) {
        if (inputs.composingContextID)
            m_conversation.bindComposingContextToThread(thread, select, *inputs.composingContextID);
        target = thread.id;
        handedOver = true;
    };
    if (!inputs.threadID && !discovered) {
        // No session found: the newest thread of the run's provider in the run's folder, while the
        // user is still on the chat the run came from. A thread of another folder is never taken
        // for it: it cannot be the run's.
        if (inputs.startedInComposingContext && conversation.isComposingNewThread.get() && inputs.composingContextID
            && inputs.composingContextID == conversation.activeComposingContextID.get()) {
            QList<ClaudeThreadSummary> candidates;
            for (const ClaudeThreadSummary &thread : std::as_const(sorted)) {
                if (thread.provider == inputs.provider)
                    candidates.append(thread);
            }
            QList<ClaudeThreadSummary> primary;
            for (const ClaudeThreadSummary &thread : std::as_const(candidates)) {
                if (thread.kind == ClaudeThreadKind::Primary)
                    primary.append(thread);
            }
            const QList<ClaudeThreadSummary> &pool = primary.isEmpty() ? candidates : primary;
            const auto sameFolder = std::ranges::find_if(
                pool, [&](const ClaudeThreadSummary &thread) { return thread.projectPath == inputs.projectPath; });
            if (sameFolder != pool.end())
                bind(*sameFolder, true);
            else
                m_conversation.setLoadingThread(std::nullopt);
        }
    } else if (!inputs.threadID && discovered && !inputs.startedInComposingContext) {
        if (conversation.selectedThreadID.get() == discovered->id && findThread(sorted, discovered->id))
            m_conversation.updateShownThread(*discovered, false);
        target = discovered->id;
    } else if (!inputs.threadID && discovered) {
        bind(*discovered, selectOnBind);
    } else if (inputs.threadID) {
        const ClaudeThreadSummary *thread = findThread(sorted, *inputs.threadID);
        if (conversation.selectedThreadID.get() == *inputs.threadID && thread)
            m_conversation.updateShownThread(*thread, true);
        if (inputs.startedInComposingContext && thread)
            bind(*thread, selectOnBind);
    }

    if (inputs.composingContextID) {
        if (handedOver)
            m_conversation.dropComposingContext(*inputs.composingContextID, true);
        else if (conversation.pendingSidebarThreadByComposingContext.contains(*inputs.composingContextID))
            m_conversation.rebuildPendingSidebarThreads();
    }

    const std::optional<QString> active = conversation.activeFolderProjectPath.get();
    if (active && std::ranges::any_of(firstFolders, [&](const ClaudeThreadFolder &folder) {
            return folder.projectPath == *active;
        })) {
        m_conversation.setActiveFolder(*active);
    } else if (const auto &selectedThread = conversation.selectedThread.get()) {
        m_conversation.setActiveFolder(selectedThread->projectPath);
    } else {
        m_conversation.setActiveFolder(
            firstFolders.isEmpty() ? std::nullopt : std::optional(firstFolders.first().projectPath));
    }

    if (target) {
        if (inputs.alreadyCompletedThreadID != target)
            markThreadCompleted(*target);
        announceThreadCompletion(*target, firstFolders);
    }
    m_titles.generateThreadTitles(sidebar.folders.get());
    if (!m_activity.hasRunsAtWork())
        m_session.showIdleStatus(u"Ready"_s);
}

void PostRunRefresh::announceThreadCompletion(const QString &threadID, const QList<ClaudeThreadFolder> &folders)
{
    std::optional<ClaudeThreadSummary> thread;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &listed : folder.threads) {
            if (!thread && listed.id == threadID)
                thread = listed;
        }
    }
    if (!thread || !m_services.transcripts)
        return;
    struct Answer {
        QString identity;
        QString text;
    };
    BackgroundJob::run(
        m_window,
        [transcripts = m_services.transcripts, thread = *thread]() -> std::optional<Answer> {
            ClaudeStorageService::ThreadMessageLoadOptions options
                = ClaudeStorageService::ThreadMessageLoadOptions::liveReload();
            options.readChunkBytes = 262144;
            const ThreadMessagesLoadResult result = transcripts->loadThreadMessages(thread, options);
            if (result.messages.isEmpty() || result.messages.last().role != ChatMessage::Role::Assistant)
                return std::nullopt;
            const ChatMessage &last = result.messages.last();
            return Answer{ AnswerIdentity::messageIdentityKey(
                               last.sourceAssistantMessageID, thread.sessionID, last.text),
                last.text };
        },
        [this, thread = *thread](const std::optional<Answer> &answer) {
            if (!answer)
                return;
            m_sounds.playCompletionChime(answer->identity);
            if (m_services.completionNotifications)
                m_services.completionNotifications->notifyCompletion(
                    thread.id, thread.title, answer->identity, answer->text);
        });
}
