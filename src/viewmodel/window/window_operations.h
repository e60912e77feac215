#pragma once

#include "model/agent_approval_request.h"
#include "model/agent_run_record.h"
#include "model/ai_provider.h"
#include "model/attachment_item.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/plan_requests.h"
#include "model/provider_auth_challenge.h"
#include "model/tool_permission_mode.h"
#include "skills/skill_library_item.h"
#include "viewmodel/composer/composer_submission.h"
#include "viewmodel/runs/follow_up.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// Operations one part of the view model calls on another part that is built on its own: the
// caller sees only this slot, the owner fills it in when the AppViewModel wires its controllers.
// A slot nobody has filled yet does nothing when called (see call()).
struct WindowOperations {
    // Thread list: reload the session list ("Loading recent sessions..."); returns at once.
    std::function<void()> reloadSessions;
    // Run orchestration: (re)start the fetch of pending bridge requests after the delay; a delay
    // of 0 keeps a fetch that is already running.
    std::function<void(std::chrono::milliseconds delay)> schedulePermissionBridgeRefresh;
    // Run orchestration: send a message of the window.
    std::function<void(const SendMessageRequest &request)> sendMessage;
    // Run orchestration: stop a run; a quiet cancel leaves no trace (a new send replaces the run).
    std::function<void(const QUuid &runID, bool quietly)> cancelRun;
    // Run orchestration, for the composer's Enter and circular button: send what the composer
    // holds as a new message; stop the run of the conversation on screen; steer that run with a
    // text (into its live turn, queued, or as a follow-up).
    std::function<void()> sendFromComposer;
    std::function<void()> stopFromComposer;
    std::function<void(const QString &prompt)> steerRun;
    // Calls the slot when it is filled; does nothing otherwise.
    template <typename F, typename... Args> static void call(const F &slot, Args &&...args)
    {
        if (slot)
            slot(std::forward<Args>(args)...);
    }
};
