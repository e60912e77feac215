#pragma once

#include "model/chat_execution_mode.h"
#include "model/conversation_target.h"
#include "model/skill_library_item.h"
#include "model/tool_permission_mode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The arguments of one send of the window (the composer's, or one the view model makes on the
// user's behalf: a plan answer, plan feedback, a retried prompt).
struct SendMessageRequest {
    QString prompt;
    std::optional<ToolPermissionMode> permissionOverride; // this send only; the window's mode stays
    bool clearComposer = false;
    bool includeUserMessage = true; // show the prompt as a user message
    std::optional<QString> resumeSessionID;
    std::optional<QString> projectPathOverride;
    QStringList attachmentPaths;
    QList<SkillLibraryItem> selectedSkills;
    std::optional<QString> displayPrompt;
    std::optional<QString> submittedComposerText;
    QSet<QUuid> attachmentIDsToClear;
    QSet<QString> selectedSkillIDsToClear;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;

    bool operator==(const SendMessageRequest &) const = default;
};

// A message the view model sends on the user's behalf once no run of its session works any more;
// the same values travel from one delivery attempt to the next.
struct QueuedFollowUp {
    QString prompt;
    std::optional<ToolPermissionMode> permissionOverride{};
    std::optional<QString> sessionID; // resumed, and whose runs the follow-up waits for
    std::optional<QString> projectPath;
    bool includeUserMessage = false;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    // Dropped when the conversation on screen, or the selected model, is another by then; none
    // skips the check.
    std::optional<PendingPermissionTarget> target{};
    std::optional<QString> modelID{};
};
