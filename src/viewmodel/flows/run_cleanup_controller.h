#pragma once

#include "viewmodel/flows/run_flow.h"

#include <QUuid>

class Threads;
class SourceControl;
class Conversation;
class RunActivity;
class Messages;
class Session;
class QObject;
class RunChangesController;
class RunDiffController;
class Runs;
class ThreadMetadata;
class ThreadTitleController;
struct Services;
class Requests;
class TranscriptSyncController;

// The one place every run ends (cleanUpRun, after its finish or its cancel), the user's Stop and the
// quiet cancel of a replaced run (cancelRun), and the teardown of all runs after a sign-out
// (tearDownRunState). GUI thread; stopping a child process and removing a bridge session's files
// happen without waiting.
class RunCleanupController
{
public:
    // What a run's clean-up and cancel work with, handed in by the window.
    struct Context {
        Requests &requests;
        TranscriptSyncController &transcripts;
        Threads &threads;
        SourceControl &git;
        RunDiffController &diffs;
        RunChangesController &changes;
        ThreadMetadata &metadata;
        ThreadTitleController &titles;
    };
    RunCleanupController(const RunFlow &flow, const Context &use);

    // Removes the run from all bookkeeping; with keepComposingContext a new chat keeps its session,
    // sidebar row, messages, draft and steer queue for the run that replaces this one.
    void cleanUpRun(const QUuid &runID, bool keepComposingContext);
    // Stops the run: its task (so its end is never reported), its child process, the relay runs of
    // its thread or parent session; closes its record as cancelled ("Run cancelled by user." unless
    // quietly) and cleans it up, a new chat kept with its session and messages. Quietly: no status, no reload. A run
    // whose agent has already exited is not stopped: its end is on its way and it finishes as it ended, so a finished
    // run is never recorded as cancelled. True when the run was stopped. A run that a message sent meanwhile replaces
    // logs so (the line under its cut answer), quietly otherwise.
    enum class CancelNote { None, NextMessage };
    bool cancelRun(const QUuid &runID, bool quietly, CancelNote note = CancelNote::None);
    // Stops the agent process of one run.
    void terminateRunProcess(const QUuid &runID);
    // Ends every run of the window and forgets all per-run state.
    void tearDownRunState();

private:
    void removeBridgeSessionLater(const QString &bridgeSessionID);

    // What it works with, as the window handed it in.
    const RunFlowUses<Context> m_use;
};
