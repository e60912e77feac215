#pragma once

#include "model/chat_execution_mode.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/pending_requests_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

class RunCleanupController;
class RunFinishController;
class RunViewQueries;
class SendController;
class SettingsController;
class ThreadMetadataController;
struct Services;
struct WindowOperations;
struct WindowState;

// Steering a run that works and the follow-ups that wait for one to end. A steer into a run of the
// `claude` CLI cancels that run quietly and sends the text again as a new message that resumes the
// same agent session; a run on the Codex CLI takes the text into its live turn where the Codex route
// offers that (WindowOperations::steerCodexRun), and is otherwise replaced the same way. A
// follow-up is sent as soon as no run of its session works; until then it looks again every 0.2 s
// and is dropped when the user moved to another conversation or model meanwhile. GUI thread.
class SteerController
{
public:
    static constexpr std::chrono::milliseconds followUpRetryInterval{ 200 };

    // What a follow-up carries from one delivery attempt to the next.
    struct QueuedFollowUp {
        QString prompt;
        std::optional<ToolPermissionMode> permissionOverride;
        std::optional<QString> sessionID; // the session it resumes and whose runs it waits for
        std::optional<QString> projectPath;
        bool includeUserMessage = true;
        ChatExecutionMode executionMode = ChatExecutionMode::Standard;
        std::optional<PendingPermissionTarget> target; // none: no conversation check
        std::optional<QString> modelID; // none: no model check
    };
    enum class Delivery { Dropped, Cancelled, Queued, Sent };

    SteerController(WindowState &state, const Services &services, WindowOperations &operations,
        SettingsController &settings, ThreadMetadataController &metadata, SendController &send,
        RunCleanupController &cleanup, const RunFinishController &finish, const RunViewQueries &queries,
        QObject *window);

    // The composer's Steer: its text (skill placeholders removed) steers the run; the composer
    // is emptied, its attachments stay.
    void steerFromComposer();
    void steerRun(const QString &text);
    // A run of the session (the current one when none is given) is in progress.
    bool hasRunInProgress(const std::optional<QString> &sessionID) const;
    // One delivery attempt; a queued follow-up tries again after 0.2 s.
    Delivery deliverQueuedFollowUp(const QueuedFollowUp &followUp);
    std::optional<QString> sessionIDForRun(const QUuid &runID) const;

private:
    void deliverCodexSteer(const QString &text, const QUuid &runID, const std::optional<QString> &sessionID,
        const std::optional<QString> &projectPath, ChatExecutionMode mode);
    ChatExecutionMode currentExecutionMode() const;
    std::optional<QUuid> currentRunID() const;

    WindowState &m_state;
    const Services &m_services;
    WindowOperations &m_operations;
    SettingsController &m_settings;
    ThreadMetadataController &m_metadata;
    SendController &m_send;
    RunCleanupController &m_cleanup;
    const RunFinishController &m_finish;
    const RunViewQueries &m_queries;
    QObject *m_window;
};
