#include "viewmodel/subagents/subagent_controller.h"

#include "agents/claude/claude_config_service.h"
#include "model/json_date.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/subagent_color_palette.h"
#include "platform/clock.h"
#include "runs/run_keys.h"
#include "runs/subagent_nicknames.h"
#include "threads/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/current_run_record.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/threads/threads.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString subagentSeparator = u"::subagent::"_s;

} // namespace

SubagentController::SubagentController(const Conversation &conversation, const RunActivity &activity,
    const Messages &messages, const Runs &runs, const Requests &requests, const Services &services,
    ThreadMetadata &metadata, const Threads &threads, const MessageViews &views, const ConversationContext &context)
    : m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_runs(runs)
    , m_requests(requests)
    , m_services(services)
    , m_metadata(metadata)
    , m_threads(threads)
    , m_views(views)
    , m_context(context)
    , m_files(std::make_unique<SubagentFileReader>())
{
    // Cards worked out before a read landed are worked out again at the next refresh.
    QObject::connect(m_files.get(), &SubagentFileReader::filesRead, m_files.get(),
        [this] { m_state.activeSubagentCardCache.reset(); });
}

template <typename Visit> void SubagentController::forEachThread(Visit visit) const
{
    for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            visit(thread);
    }
}

void SubagentController::clearCaches()
{
    m_files->clear();
    m_state.activeSubagentCardCache.reset();
}

// --- Snapshots ----------------------------------------------------------------------------------

std::optional<SubagentTranscriptSnapshot> SubagentController::subagentTranscriptSnapshot(
    const QString &transcriptPath, const QDateTime &modifiedAt)
{
    const std::optional<SubagentFileFacts> facts = m_files->facts(transcriptPath, modifiedAt);
    return facts ? facts->snapshot : std::nullopt;
}

std::optional<SubagentMetaSnapshot> SubagentController::subagentMetaSnapshot(
    const QString &transcriptPath, const QDateTime &modifiedAt)
{
    const std::optional<SubagentFileFacts> facts = m_files->facts(transcriptPath, modifiedAt);
    return facts ? facts->meta : std::nullopt;
}

QString SubagentController::subagentAgentType(
    const QString &transcriptPath, const std::optional<QString> &title, const QDateTime &modifiedAt)
{
    if (const auto meta = subagentMetaSnapshot(transcriptPath, modifiedAt); meta && meta->agentType)
        return *meta->agentType;
    return ActiveSubagentInfo::agentTypeFromTitle(title.value_or(QString()));
}

// --- Discovery ----------------------------------------------------------------------------------

std::optional<QUuid> SubagentController::currentRunID() const
{
    if (const auto &selected = m_conversation.state().selectedThreadID.get())
        return m_context.runIDForThread(*selected);
    return m_context.pendingRunIDForActiveComposingContext();
}

std::optional<QString> SubagentController::activeComposingContextProjectPath() const
{
    const ConversationState &conversation = m_conversation.state();
    const auto &context = conversation.activeComposingContextID.get();
    if (!context)
        return std::nullopt;
    const auto row = conversation.pendingSidebarThreadByComposingContext.constFind(*context);
    if (row == conversation.pendingSidebarThreadByComposingContext.cend())
        return std::nullopt;
    return row->projectPath;
}

std::optional<std::pair<QString, QString>> SubagentController::currentSubagentParentContext() const
{
    const ConversationState &conversation = m_conversation.state();
    if (const auto &selected = conversation.selectedThread.get()) {
        if (selected->kind == ClaudeThreadKind::Subagent)
            return std::nullopt;
        return std::pair(selected->sessionID, selected->projectPath);
    }
    if (const auto &selectedID = conversation.selectedThreadID.get()) {
        std::optional<std::pair<QString, QString>> found;
        forEachThread([&](const ClaudeThreadSummary &thread) {
            if (!found && thread.id == *selectedID && thread.kind == ClaudeThreadKind::Primary)
                found = std::pair(thread.sessionID, thread.projectPath);
        });
        if (found)
            return found;
    }
    const std::optional<QUuid> runID = currentRunID();
    if (!runID)
        return std::nullopt;
    const Run *run = m_runs.run(*runID);
    const bool hasRun = run != nullptr;
    std::optional<QString> session;
    if (hasRun && run->activeAgentRun)
        session = PlainText::nonBlankTrimmed(run->activeAgentRun->sessionID);
    if (!session && hasRun)
        session = PlainText::nonBlankTrimmed(run->pendingRunSessionID);
    if (!session)
        session = PlainText::nonBlankTrimmed(m_context.currentSessionID());
    if (!session)
        return std::nullopt;
    std::optional<QString> project = hasRun ? PlainText::nonBlankTrimmed(run->projectPath) : std::nullopt;
    if (!project) {
        if (const auto thread = m_context.threadSummaryForSession(*session))
            project = PlainText::nonBlankTrimmed(thread->projectPath);
    }
    if (!project)
        project = PlainText::nonBlankTrimmed(activeComposingContextProjectPath());
    if (!project)
        project = PlainText::nonBlankTrimmed(m_conversation.state().activeFolderProjectPath.get());
    if (!project)
        return std::nullopt;
    return std::pair(*session, *project);
}

std::optional<QString> SubagentController::subagentsDirectory(
    const QString &parentSessionID, const QString &projectPath) const
{
    // The session id becomes a folder name: one that could leave the projects folder is no session.
    if (!PathText::isFileNameSafeId(parentSessionID))
        return std::nullopt;
    std::optional<QString> folder;
    forEachThread([&](const ClaudeThreadSummary &thread) {
        if (!folder && thread.kind == ClaudeThreadKind::Primary && thread.sessionID == parentSessionID)
            folder = QFileInfo(thread.transcriptPath).path() + u'/' + parentSessionID + u"/subagents"_s;
    });
    if (folder)
        return folder;
    const QString encoded = PathText::encodedClaudeProjectFolderName(projectPath);
    if (encoded.isEmpty())
        return std::nullopt;
    // The CLI writes under its active configuration folder, ~/.claude only by default.
    const QString root = ClaudeConfigService::activeConfigurationDirectory().value_or(QDir::homePath() + u"/.claude"_s);
    return root + u"/projects/"_s + encoded + u'/' + parentSessionID + u"/subagents"_s;
}

QList<LiveSubagentHandle> SubagentController::liveSubagentHandles(
    const QString &parentSessionID, const QString &projectPath)
{
    QMap<QString, LiveSubagentHandle> handles; // by thread id, in ascending order
    QList<ClaudeThreadSummary> listed;
    forEachThread([&](const ClaudeThreadSummary &thread) {
        if (thread.kind == ClaudeThreadKind::Subagent && thread.parentSessionID == parentSessionID)
            listed.append(thread);
    });
    for (const ClaudeThreadSummary &thread : std::as_const(listed)) {
        handles.insert(thread.id,
            { thread.id, thread.id, thread.transcriptPath, thread.modifiedAt,
                subagentAgentType(thread.transcriptPath, thread.title, thread.modifiedAt) });
    }

    if (const std::optional<QString> folder = subagentsDirectory(parentSessionID, projectPath)) {
        for (const SubagentFolderEntry &entry : m_files->folderEntries(*folder)) {
            if (entry.suffix != "jsonl"_L1)
                continue;
            QString agentID = entry.completeBaseName;
            if (agentID.startsWith("agent-"_L1))
                agentID.remove(0, 6);
            agentID = agentID.trimmed();
            if (agentID.isEmpty())
                continue;
            const QString threadID = parentSessionID + subagentSeparator + agentID;
            QDateTime date = entry.modifiedAt;
            if (!date.isValid())
                date = JsonDate::distantPast();
            LiveSubagentHandle handle;
            if (const auto existing = handles.constFind(threadID); existing != handles.cend()) {
                handle = *existing;
                handle.modifiedAt = std::max(date, existing->modifiedAt);
            } else {
                handle.threadID = threadID;
                handle.modifiedAt = date;
                handle.agentType = subagentAgentType(entry.filePath, std::nullopt, date);
            }
            handle.transcriptPath = entry.filePath;
            handles.insert(threadID, handle);
        }
    }
    return handles.values();
}

// --- Cards and identity -------------------------------------------------------------------------

bool SubagentController::hasPendingPermissionRequestForThread(const QString &threadID) const
{
    const PendingPermissionTarget target{ PendingPermissionTarget::Thread{ threadID } };
    for (const PendingPermissionRequest &request : m_requests.state().pendingPermissionRequests) {
        if (request.target == target && !request.isResolved)
            return true;
    }
    return false;
}

bool SubagentController::hasPendingPlanRequestForThread(const QString &threadID) const
{
    const PendingPermissionTarget target{ PendingPermissionTarget::Thread{ threadID } };
    for (const PendingPlanInputRequest &request : m_requests.state().pendingPlanInputRequests) {
        if (request.target == target)
            return true;
    }
    return false;
}

QList<ActiveSubagentInfo> SubagentController::activeSubagentCards()
{
    const std::optional<QUuid> runID = currentRunID();
    const auto parent = currentSubagentParentContext();
    const bool active = m_context.hasActiveRunInCurrentContext();
    const ActiveSubagentCardCacheKey key{ active, runID, m_conversation.state().selectedThreadID.get(),
        parent ? std::optional(parent->first) : std::nullopt, parent ? std::optional(parent->second) : std::nullopt };
    const QDateTime now = m_services.clock->now();
    auto &cache = m_state.activeSubagentCardCache;
    if (cache && cache->key == key && Clock::elapsed(cache->computedAt, now) < cardCachePeriod)
        return cache->value;

    QList<ActiveSubagentInfo> cards;
    const Run *run = runID ? m_runs.run(*runID) : nullptr;
    if (active && run && run->activeAgentRun && parent) {
        const QDateTime startedAt = run->activeAgentRun->startedAt;
        for (const LiveSubagentHandle &handle : liveSubagentHandles(parent->first, parent->second)) {
            if (handle.modifiedAt < startedAt)
                continue;
            if (auto card = activeSubagentCard(handle))
                cards.append(std::move(*card));
        }
    }
    cache = ActiveSubagentCardCacheEntry{ key, now, cards };
    return cards;
}

std::optional<ActiveSubagentInfo> SubagentController::activeSubagentCard(const LiveSubagentHandle &handle)
{
    const bool hasPermission
        = handle.discoveredThreadID && hasPendingPermissionRequestForThread(*handle.discoveredThreadID);
    const bool hasPlan = handle.discoveredThreadID && hasPendingPlanRequestForThread(*handle.discoveredThreadID);
    const bool awaiting = hasPermission || hasPlan;
    const std::optional<SubagentTranscriptSnapshot> snapshot
        = subagentTranscriptSnapshot(handle.transcriptPath, handle.modifiedAt);

    bool isBusy = true;
    if (!awaiting && (!snapshot || snapshot->isCompleted)) {
        if (!m_context.hasActiveRunInCurrentContext())
            return std::nullopt;
        isBusy = false;
    }
    const ThreadMetadataEntry identity = ensureSubagentIdentity(handle.threadID);

    QString activity;
    if (awaiting && hasPlan)
        activity = u"Awaiting response"_s;
    else if (awaiting)
        activity = u"Awaiting approval"_s;
    else if (!snapshot)
        activity = u"Thinking"_s;
    else if (snapshot->isCompleted)
        activity = u"Completed"_s;
    else
        activity = snapshot->activity;

    const auto meta = subagentMetaSnapshot(handle.transcriptPath, handle.modifiedAt);
    return ActiveSubagentInfo{ handle.threadID, handle.discoveredThreadID, identity.agentNickname.value_or(u"Agent"_s),
        handle.agentType, subagentColor(identity.agentColorIndex.value_or(0)), isBusy, hasPermission, activity,
        snapshot ? snapshot->model : std::nullopt, meta ? meta->description : std::nullopt };
}

ThreadMetadataEntry SubagentController::ensureSubagentIdentity(const QString &threadID)
{
    const auto &entries = m_metadata.store().threads;
    ThreadMetadataEntry entry = entries.value(threadID);
    if (entry.agentNickname && entry.agentColorIndex)
        return entry;
    const QList<ClaudeThreadFolder> &folders = m_threads.state().folders.get();
    const QString key = SidebarRules::subagentParentKey(threadID, std::nullopt, folders);
    QSet<QString> usedNames;
    QSet<int> usedColors;
    for (auto other = entries.cbegin(); other != entries.cend(); ++other) {
        if (other.key() == threadID || SidebarRules::subagentParentKey(other.key(), std::nullopt, folders) != key)
            continue;
        const std::optional<QString> name = PlainText::nonBlankTrimmed(other->agentNickname);
        if (!name)
            continue;
        usedNames.insert(*name);
        if (other->agentColorIndex) {
            const qint64 count = SubagentNicknames::colorCount;
            usedColors.insert(int(((*other->agentColorIndex % count) + count) % count));
        }
    }
    const SubagentNicknames::Nickname chosen = SubagentNicknames::nextSubagentNickname(usedNames, usedColors);
    if (!entry.agentNickname)
        entry.agentNickname = chosen.nickname;
    if (!entry.agentColorIndex)
        entry.agentColorIndex = chosen.colorIndex;
    m_metadata.updateEntries({ { threadID, entry } });
    return entry;
}

// --- The run view -------------------------------------------------------------------------------

QList<SpawnedSubagentInfo> SubagentController::spawnedSubagents(const AgentRunRecord &record)
{
    if (!record.sessionID)
        return {};
    QList<std::pair<ClaudeThreadSummary, QDateTime>> kept;
    forEachThread([&](const ClaudeThreadSummary &thread) {
        if (thread.kind != ClaudeThreadKind::Subagent || thread.parentSessionID != record.sessionID)
            return;
        const std::optional<SubagentFileFacts> facts = m_files->facts(thread.transcriptPath, thread.modifiedAt);
        QDateTime created = facts ? facts->createdAt : QDateTime();
        if (!created.isValid())
            created = thread.modifiedAt;
        if (created < record.startedAt || (record.finishedAt && created > *record.finishedAt))
            return;
        kept.append({ thread, created });
    });
    std::ranges::stable_sort(kept, datedThreadSummaryPrecedes);
    QList<SpawnedSubagentInfo> spawned;
    spawned.reserve(kept.size());
    for (const auto &[thread, created] : std::as_const(kept))
        spawned.append(spawnedSubagentInfo(thread, created));
    return spawned;
}

SpawnedSubagentInfo SubagentController::spawnedSubagentInfo(
    const ClaudeThreadSummary &thread, const QDateTime &createdAt)
{
    const ThreadMetadataEntry entry = m_metadata.state().threadMetadata.threads.value(thread.id);
    const auto snapshot = subagentTranscriptSnapshot(thread.transcriptPath, thread.modifiedAt);
    const auto meta = subagentMetaSnapshot(thread.transcriptPath, thread.modifiedAt);
    return { thread.id, entry.agentNickname.value_or(u"Agent"_s),
        subagentAgentType(thread.transcriptPath, thread.title, thread.modifiedAt),
        subagentColor(entry.agentColorIndex.value_or(0)), createdAt, snapshot ? snapshot->model : std::nullopt,
        meta ? meta->description : std::nullopt };
}

bool SubagentController::isSubagentThreadRunning(const ClaudeThreadSummary &thread)
{
    if (thread.kind != ClaudeThreadKind::Subagent)
        return false;
    if (m_threads.isThreadBusy(thread.id))
        return true;
    if (!thread.parentSessionID)
        return false;
    std::optional<ClaudeThreadSummary> parent;
    forEachThread([&](const ClaudeThreadSummary &candidate) {
        if (!parent && candidate.kind == ClaudeThreadKind::Primary && candidate.sessionID == *thread.parentSessionID)
            parent = candidate;
    });
    if (!parent || !m_threads.isThreadBusy(parent->id))
        return false;
    // The transcript may have moved on since the thread was listed: it is looked at again.
    const std::optional<SubagentFileFacts> facts = m_files->recheckedFacts(thread.transcriptPath);
    return facts && facts->snapshot && !facts->snapshot->isCompleted;
}
