#pragma once

#include "model/agent_approval_request.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/conversation_target.h"
#include "model/permission_edit_preview.h"
#include "model/plan_requests.h"
#include "runs/pending_permission_request_kind.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// One permission the user has not answered yet.
struct PendingPermissionRequest {
    QString messageID; // the message showing the card, for a request rebuilt from one; else empty
    PendingPermissionTarget target;
    PendingPermissionRequestKind kind;
    bool isResolved = false;
    QDateTime createdAt;
    QString command;
    QString requestedToolName;
    std::optional<QString> toolInputJSON;
    std::optional<PermissionEditPreview> editPreview;
};

enum class PendingPlanInputKind { Clarification, ImplementPlan };

// One unanswered plan question set.
struct PendingPlanInputRequest {
    PendingPermissionTarget target;
    QUuid runID;
    PlanUserInputRequest request;
    PendingPlanInputKind kind = PendingPlanInputKind::Clarification;
    QDateTime createdAt;
    std::optional<QString> sessionID;
    std::optional<QString> projectPath;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    // The plan a plan-ready question asks about (markdown, as the agent gave it); empty otherwise.
    QString planText;
};

// A finished plan awaiting a decision. Nothing registers one yet (a plan-exit event starts the
// plan-ready evaluation instead); the plan operations clear them with the plan questions.
struct PendingPlanExitRequest {
    PendingPermissionTarget target;
    QUuid runID;
    PlanExitModeRequest request;
    QDateTime createdAt;
    std::optional<QString> sessionID;
    std::optional<QString> projectPath;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
};

// The last answer to a clarification question set, kept per target for 20 seconds of reuse.
struct RecentPlanClarificationAnswer {
    QString questionSignature;
    QString answer;
    QDateTime createdAt;
    std::optional<QString> sessionID;
    std::optional<QString> projectPath;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
};

// What the plan-ready evaluation of a run keeps from the run: the run's clean-up drops its record
// right after the run ends, while the evaluation waits for the plan file for up to 9 seconds.
struct PlanCompletionContext {
    std::optional<QString> planFilePath;
    QString planText; // the plan the agent handed over when it left plan mode
    std::optional<QString> projectPath;
    std::optional<QString> sessionID;
    // The conversation the question is to be asked in, fixed when the evaluation starts; a new
    // chat's moves to its thread once the chat is a listed thread.
    std::optional<PendingPermissionTarget> conversation;
};

// Permission and plan requests waiting for the user, and the permission bridge's bookkeeping;
// written by the Requests feature only (requests.h). The registries are plain members; whoever
// changes one raises `revision`, which the views watch.
struct PendingRequestsState {
    Published<quint64> revision{ 0 };
    // Raised when the permission requests of other windows changed (they show here too). Apart from
    // `revision`, which the other windows watch, so two windows never raise each other's in turn.
    Published<quint64> peerRequestsRevision{ 0 };

    QHash<QString, PendingPermissionRequest> pendingPermissionRequests; // by request id
    QHash<QString, PendingPlanInputRequest> pendingPlanInputRequests; // by a new UUID text each
    QHash<QString, PendingPlanExitRequest> pendingPlanExitRequests; // by a new UUID text each
    QHash<PendingPermissionTarget, RecentPlanClarificationAnswer> recentPlanClarificationAnswersByTarget;
    // The runs whose plan-ready evaluation is scheduled, each with what it kept of its run; taken
    // out when the evaluation ends (and at sign-out).
    QHash<QUuid, PlanCompletionContext> planCompletionContextByRunID;

    QSet<QString> autoApprovedPermissionBridgeSessionIDs;
    TaskHandle permissionBridgeRefreshTask;
    QHash<QString, int> permissionBridgeRetryCountByRequestID;
    // The tool name, input and folder the edit preview of a request was (or is being) built from,
    // off the GUI thread; a result for other inputs is dropped.
    QHash<QString, QString> editPreviewSourceByRequestID;
};
