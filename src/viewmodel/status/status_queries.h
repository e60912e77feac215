#pragma once

#include "model/ai_provider.h"
#include "model/claude_effort.h"
#include "model/claude_model_option.h"
#include "model/pending_sidebar_thread.h"
#include "viewmodel/conversation/conversation_state.h"
#include "viewmodel/conversation/conversation_target.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class Threads;
class RunActivity;
class Messages;
class MessageViews;
class Requests;
class Runs;
class Settings;
class ViewConveniences;
class WindowPeers;
class Conversation;

// The small questions the chat cards, the sidebar and the composer ask about a conversation (a
// thread, or a new chat by its composing context): its providers, preview, images, message count,
// waiting requests, whether it is busy and how its run is tinted. Answered from memory, without
// side effects; a thread whose run another window owns is asked of that window. GUI thread.
class StatusQueries
{
public:
    StatusQueries(const Conversation &conversation, const Threads &threads, const RunActivity &activity,
        const Runs &runs, const Requests &requests, const Messages &messages, const Settings &settings,
        const MessageViews &views, const WindowPeers &peers, const ViewConveniences &conveniences);

    static constexpr qsizetype previewLength = 800;

    QList<AIProvider> providersForComposingContext(const QUuid &contextID) const;
    // While a run is pending, the latest user message with text; otherwise the latest message.
    std::optional<ChatListMessagePreview> messagePreviewForComposingContext(const QUuid &contextID) const;
    const ClaudeModelOption &selectedModelOption() const;
    QStringList imagePathsForComposingContext(const QUuid &contextID) const;
    QStringList imagePathsForThread(const QString &threadID) const;
    qsizetype messageCountForThread(const QString &threadID) const;
    bool hasMessagesForThread(const QString &threadID) const;
    // The thread's messages as shown or cached end with a run cut short when the application ended
    // (InterruptedRun); false for a thread not loaded in this window.
    bool endsWithInterruptedRun(const QString &threadID) const;
    qsizetype messageCountForComposingContext(const QUuid &contextID) const;
    bool hasPendingRunForComposingContext(const QUuid &contextID) const;
    bool hasPendingPlanRequestForThread(const QString &threadID) const;
    bool hasPendingPlanRequestForPendingThread(const PendingSidebarThread &row) const;
    bool hasPendingPermissionRequestForThread(const QString &threadID) const;
    bool hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &row) const;
    // Loading, running here, or running in another window.
    bool isThreadBusy(const QString &threadID) const;
    std::optional<ReasoningEnergyTint> runEnergyTintForComposingContext(const QUuid &contextID) const;
    std::optional<ReasoningEnergyTint> runEnergyTintForThread(const QString &threadID) const;
    bool isPendingThreadActive(const PendingSidebarThread &row) const;

private:
    // The live list when the thread is shown and loaded, else its message-cache entry.
    QList<ChatMessage> loadedMessagesForThread(const QString &threadID) const;
    bool hasPendingPlanRequest(const PendingPermissionTarget &target) const;
    bool hasPendingPermissionRequest(const PendingPermissionTarget &target) const;

    const Conversation &m_conversation;
    const Threads &m_threads;
    const RunActivity &m_activity;
    const Runs &m_runs;
    const Requests &m_requests;
    const Messages &m_messages;
    const Settings &m_settings;
    const MessageViews &m_views;
    const WindowPeers &m_peers;
    const ViewConveniences &m_conveniences;
};
