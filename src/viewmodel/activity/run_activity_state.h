#pragma once

#include "viewmodel/base/published.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Where a run works: in a listed thread, or in a new chat (a composing context) until its session
// becomes a thread.
struct RunPlace {
    std::optional<QString> threadID;
    std::optional<QUuid> composingContextID;
    bool operator==(const RunPlace &) const = default;
};

// A run that continues a thread's conversation with another provider, in a new session: from the
// send until the thread list settles the successor thread, or a cancel.
struct RunHandoff {
    QString predecessorThreadID;
    QString title; // the predecessor's title
    std::optional<QString> successorThreadID; // once the run's session is known
    bool operator==(const RunHandoff &) const = default;
};

// Which threads and new chats have a run at work, and what the runs left: the marks of threads that
// finished while not shown. Written only by RunActivity.
struct RunActivityState {
    QHash<QUuid, RunPlace> placeOfRun; // by run id
    QHash<QString, QUuid> threadRunMap; // thread -> its active run
    QHash<QUuid, QUuid> pendingRunByComposingContext; // new chat -> its run
    // Counts every change of pendingRunByComposingContext: a run of a new chat that ends (or
    // starts) changes what the chat's views show though no thread's does.
    Published<quint64> composingRunsRevision{ 0 };
    Published<QSet<QString>> activeThreadIDs; // threads with a run in progress
    Published<QSet<QString>> threadIDsRunningElsewhere; // threads another window of the process runs
    Published<bool> isAssistantGenerating{ false };
    QHash<QUuid, RunHandoff> handoffByRunID;

    Published<QSet<QString>> unseenCompletedThreadIDs; // finished while not shown
    QHash<QString, QDateTime> completionDatesByThreadID;
};
