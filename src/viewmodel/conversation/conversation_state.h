#pragma once

#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/composer_send_lift_off.h"
#include "model/conversation_target.h"
#include "model/pending_sidebar_thread.h"
#include "model/pending_steer_instruction.h"
#include "model/skill_library_item.h"
#include "model/tool_permission_mode.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The preview line of a composing context in the chat lists.
struct ChatListMessagePreview {
    QString text; // at most 800 characters
    std::optional<QDateTime> sentAt;
    bool operator==(const ChatListMessagePreview &) const = default;
};

// What the conversation pane shows (a thread, or a composing context: a new chat without a
// session yet; its messages are the Messages feature's), the project the window works in, the new
// chats, and the per-context composer state. Written only by Conversation.
struct ConversationState {
    Published<std::optional<QString>> selectedThreadID; // observed: applies the thread's model
    Published<std::optional<ClaudeThreadSummary>> selectedThread;
    // The project chosen for new chats; stored under lastActiveProjectPath by its observer.
    Published<std::optional<QString>> activeFolderProjectPath;

    Published<std::optional<QString>> loadingThreadID;
    Published<bool> isComposingNewThread{ false };
    Published<std::optional<QUuid>> activeComposingContextID;
    Published<std::optional<ComposerSendLiftOff>> composerSendLiftOff;
    // Height in points the conversation pane reports for its response backdrop.
    Published<double> siriResponseBackdropHeight{ 0 };
    Published<std::optional<qint64>> cliContextInputTokens;

    // The selected thread's load; raising the generation invalidates a running one.
    TaskHandle selectedThreadLoadTask;
    quint64 selectedThreadLoadGeneration = 0;

    // Composing contexts that are not shown, by context id.
    QHash<QUuid, QList<ChatMessage>> composingMessagesByContext;
    // The sidebar rows of the new chats that were sent from, while they have no thread yet, and
    // those rows as the sidebar lists them (newest first).
    QHash<QUuid, PendingSidebarThread> pendingSidebarThreadByComposingContext;
    Published<QList<PendingSidebarThread>> pendingSidebarThreads;
    // The first session load still has to open a composing context for a new chat; the context
    // whose project the first listed primary thread may still choose.
    bool needsInitialComposingContext = true;
    std::optional<QUuid> initialProjectSelectionContextID;
    // Answers to plan questions typed here, shown until the conversation's transcript holds them.
    QHash<PendingPermissionTarget, QList<ChatMessage>> optimisticPlanInputMessagesByTarget;
    QHash<QUuid, QString> sessionIDByComposingContext;
    // The thread each new chat of this window became once listed: a request of the new chat and
    // one of its thread are the same conversation's, also in the steps of the hand-over.
    QHash<QUuid, QString> threadOfComposingContext;
    QHash<QString, QString> conversationRenderIDByThreadID;

    // Composer state per context key ("thread:<id>" or "draft:<UUID>").
    QHash<QString, QString> composerDraftByContextKey;
    Published<QHash<QString, QList<PendingSteerInstruction>>> pendingSteerInstructionsByContextKey;
};
