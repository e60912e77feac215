#pragma once

#include "model/agent_run_record.h"
#include "model/ai_provider.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/pending_sidebar_thread.h"
#include "viewmodel/published.h"
#include "viewmodel/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// A run that continues an existing thread's conversation in a new agent session.
struct PendingProviderHandoff {
    QString predecessorThreadID;
    QString title; // the predecessor's title
    bool operator==(const PendingProviderHandoff &) const = default;
};

// The short form of a run's streaming reasoning shown while the agent thinks.
struct LiveReasoningCompaction {
    QString thought; // the current sentence, runs of white space as one space, at most 182 characters
    int thoughtCount = 0; // characters of the current sentence so far, also past the kept 182
    bool hasOpenWhitespace = false;
    std::optional<QChar> lastSignificantCharacter;
    bool operator==(const LiveReasoningCompaction &) const = default;
};

// One line of activity narrative staged from streamed assistant text.
struct StagedNarrativeLine {
    QString text;
    QDateTime timestamp;
    bool operator==(const StagedNarrativeLine &) const = default;
};

// A file's content before a run first edited it.
struct FileTextSnapshot {
    bool exists = false;
    std::optional<QString> text; // absent when it could not be read (or did not exist)
    bool operator==(const FileTextSnapshot &) const = default;
};

// Everything the window keeps about one run, removed in one place when the run's state is torn
// down. The run orchestration fills in the members it needs.
struct Run {
    QUuid runID;
    std::optional<QString> projectPath;
    std::optional<AIProvider> provider;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    std::optional<PendingProviderHandoff> pendingProviderHandoff;
    std::optional<QString> knownProviderHandoffSuccessorThreadID;
    std::optional<AgentRunRecord> activeAgentRun;
    TaskHandle sendTask;
    TaskHandle pendingPersistenceTask; // the debounced save of the run record
};

using RunTable = QHash<QUuid, Run>;

// The runs of the window and what the views show of them.
struct RunTableState {
    RunTable runs;

    Published<QSet<QString>> activeThreadIDs; // threads with a run in progress
    Published<bool> isAssistantGenerating{ false };
    Published<QSet<QString>> unseenCompletedThreadIDs; // finished while not shown
    QHash<QString, QDateTime> completionDatesByThreadID;

    QHash<QUuid, QString> runThreadMap; // run -> its thread
    QHash<QString, QUuid> threadRunMap; // thread -> its active run
    QHash<QUuid, QUuid> pendingRunByComposingContext; // context -> run
    QHash<QUuid, QUuid> composingContextByPendingRun; // run -> context
    QHash<QUuid, PendingSidebarThread> pendingSidebarThreadByComposingContext;

    QSet<QUuid> usageLimitRunIDs;
    TaskHandle agentRunHeartbeatTask;
};
