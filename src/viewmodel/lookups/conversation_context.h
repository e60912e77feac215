#pragma once

#include "model/claude_thread_summary.h"
#include "model/conversation_target.h"

#include <QString>
#include <QUuid>

#include <optional>

class Conversation;
class PeerRunControl;
class RunActivity;
class MessageViews;
class Runs;
class Threads;

// Which conversation, run, session and folder things belong to: the conversation on screen, the
// conversation of a run or of a bridge session, the run working in a thread. Read-only lookups over
// the conversation, the thread list, the run activity and the runs; GUI thread.
class ConversationContext
{
public:
    ConversationContext(const Conversation &conversation, const Threads &threads, const RunActivity &activity,
        const Runs &runs, const MessageViews &views);

    // The conversation on screen: the new chat being composed (none without a context id; it never
    // falls back to a thread), else the selected thread.
    std::optional<PendingPermissionTarget> currentPermissionTarget() const;
    // Whether a request of this conversation shows on screen: the conversation on screen, or the
    // new chat on screen and the thread it became (either way round).
    bool isOnScreen(const PendingPermissionTarget &target) const;
    // The run's thread (a blank one does not count), else its new chat, else none.
    std::optional<PendingPermissionTarget> permissionTargetForRun(const QUuid &runID) const;
    // The conversation of the first run of this window that uses the bridge session.
    std::optional<PendingPermissionTarget> permissionTargetForBridgeSession(const QString &bridgeSessionID) const;
    // The folder of a conversation: the new chat's folder (else the active folder), or the thread's.
    std::optional<QString> projectPathForPermissionTarget(const PendingPermissionTarget &target) const;

    // The run working in the thread, or in a thread it continues after a hand-off; none for a
    // blank id.
    std::optional<QUuid> runIDForThread(const QString &threadID) const;
    // The run of the new chat being composed.
    std::optional<QUuid> pendingRunIDForActiveComposingContext() const;
    // The run working in the conversation on screen: the selected thread's, else the new chat's.
    std::optional<QUuid> currentRunID() const;
    // A run of this window works in the conversation on screen, or another window runs the
    // selected thread.
    bool hasActiveRunInCurrentContext() const;
    // Another window's run of the selected thread (while no new chat is composed): its window and
    // run id.
    struct PeerRun {
        PeerRunControl *owner = nullptr;
        QUuid runID;
    };
    std::optional<PeerRun> peerRunOfSelectedThread() const;
    // The run's session: the one it resumed or reported, else its record's.
    std::optional<QString> sessionIDForRun(const QUuid &runID) const;
    // The session of the new chat being composed once its run reported one; none otherwise (also
    // for a selected thread).
    std::optional<QString> currentSessionID() const;
    // The listed thread of a session (a primary one first), else the selected thread of it.
    std::optional<ClaudeThreadSummary> threadSummaryForSession(const QString &sessionID) const;
    // The run's folder, else the selected thread's, else the active folder.
    std::optional<QString> projectPathForRun(const QUuid &runID) const;

private:
    const Conversation &m_conversation;
    const Threads &m_threads;
    const RunActivity &m_activity;
    const Runs &m_runs;
    const MessageViews &m_views;
};
