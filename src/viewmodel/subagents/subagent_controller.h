#pragma once

#include "model/active_subagent_info.h"
#include "model/agent_run_record.h"
#include "model/claude_thread_summary.h"
#include "model/thread_metadata.h"
#include "viewmodel/subagents/subagent_file_reader.h"
#include "viewmodel/subagents/subagent_state.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class Conversation;
class RunActivity;
class Messages;
class MessageViews;
class ConversationContext;
class Requests;
class Runs;
class Threads;
class ThreadMetadata;
struct Services;

// The subagents a run spawns: what their transcript and meta files say (cached by modification
// date), where they lie on disk, the cards above the composer while the run works (recomputed at
// most every 0.6 s) with a nickname and colour kept per subagent thread in the thread metadata,
// the subagent rows of a run's timeline, and whether a run or subagent still works. GUI thread. The
// files are read by its SubagentFileReader on a worker: every query answers at once from what has
// been read so far and asks for what is missing, and files().filesRead() says when more is known.
class SubagentController
{
public:
    static constexpr std::chrono::milliseconds cardCachePeriod{ 600 };

    SubagentController(const Conversation &conversation, const RunActivity &activity, const Messages &messages,
        const Runs &runs, const Requests &requests, const Services &services, ThreadMetadata &metadata,
        const Threads &threads, const MessageViews &views, const ConversationContext &context);

    // Snapshots of one subagent's files, as read so far; `modifiedAt` is the transcript's newest
    // modification the caller knows of (invalid: none).
    std::optional<SubagentTranscriptSnapshot> subagentTranscriptSnapshot(
        const QString &transcriptPath, const QDateTime &modifiedAt);
    std::optional<SubagentMetaSnapshot> subagentMetaSnapshot(
        const QString &transcriptPath, const QDateTime &modifiedAt = {});
    QString subagentAgentType(
        const QString &transcriptPath, const std::optional<QString> &title, const QDateTime &modifiedAt = {});

    // Discovery.
    std::optional<std::pair<QString, QString>> currentSubagentParentContext() const;
    std::optional<QString> subagentsDirectory(const QString &parentSessionID, const QString &projectPath) const;
    QList<LiveSubagentHandle> liveSubagentHandles(const QString &parentSessionID, const QString &projectPath);

    // Cards and identity.
    QList<ActiveSubagentInfo> activeSubagentCards();
    std::optional<ActiveSubagentInfo> activeSubagentCard(const LiveSubagentHandle &handle);
    ThreadMetadataEntry ensureSubagentIdentity(const QString &threadID);

    // The run view.
    QList<SpawnedSubagentInfo> spawnedSubagents(const AgentRunRecord &record);
    SpawnedSubagentInfo spawnedSubagentInfo(const ClaudeThreadSummary &thread, const QDateTime &createdAt);
    bool isSubagentThreadRunning(const ClaudeThreadSummary &thread);

    // The sign-in reset: what was read and the card cache are dropped.
    void clearCaches();

    SubagentFileReader &files() { return *m_files; }

private:
    std::optional<QUuid> currentRunID() const;
    // The folder of the new chat being composed, as its pending sidebar row names it.
    std::optional<QString> activeComposingContextProjectPath() const;
    bool hasPendingPermissionRequestForThread(const QString &threadID) const;
    bool hasPendingPlanRequestForThread(const QString &threadID) const;
    template <typename Visit> void forEachThread(Visit visit) const;

    SubagentState m_state;
    const Conversation &m_conversation;
    const RunActivity &m_activity;
    const Messages &m_messages;
    const Runs &m_runs;
    const Requests &m_requests;
    const Services &m_services;
    ThreadMetadata &m_metadata;
    const Threads &m_threads;
    const MessageViews &m_views;
    const ConversationContext &m_context;
    std::unique_ptr<SubagentFileReader> m_files;
};
