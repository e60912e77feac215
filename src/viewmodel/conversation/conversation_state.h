#pragma once

#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/pending_steer_instruction.h"
#include "model/tool_permission_mode.h"
#include "skills/skill_library_item.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/runs/follow_up.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The identity and start time of the send animation of one user message.
struct ComposerSendLiftOff {
    QString messageID;
    QDateTime startedAt;
    bool operator==(const ComposerSendLiftOff &) const = default;
};

// The preview line of a composing context in the chat lists.
struct ChatListMessagePreview {
    QString text; // at most 800 characters
    std::optional<QDateTime> sentAt;
    bool operator==(const ChatListMessagePreview &) const = default;
};

// A send that waits for its thread to finish loading.
struct DeferredThreadSend {
    QString targetThreadID;
    SendMessageRequest request;
};

// What the conversation pane shows (a thread, or a composing context: a new chat without a
// session yet; its messages are the Messages feature's), and the per-context composer state.
struct ConversationState {
    Published<std::optional<QString>> selectedThreadID; // observed: applies the thread's model
    Published<std::optional<ClaudeThreadSummary>> selectedThread;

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
    std::optional<DeferredThreadSend> deferredThreadSend;

    // Composing contexts that are not shown, by context id.
    QHash<QUuid, QList<ChatMessage>> composingMessagesByContext;
    QHash<QUuid, QString> sessionIDByComposingContext;
    QHash<QString, QString> conversationRenderIDByThreadID;

    // Composer state per context key ("thread:<id>" or "draft:<UUID>").
    QHash<QString, QString> composerDraftByContextKey;
    Published<QHash<QString, QList<PendingSteerInstruction>>> pendingSteerInstructionsByContextKey;
    Published<QList<SkillLibraryItem>> installedComposerSkills;
    bool hasLoadedComposerSkills = false;
    // True while the view model itself writes the composer text, so it does not count as typing.
    bool isProgrammaticComposerTextUpdate = false;
};
