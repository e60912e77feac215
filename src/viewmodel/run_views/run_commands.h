#pragma once

#include "viewmodel/run_views/follow_up.h"

#include <QString>
#include <QUuid>

// What the parts built before the runs (the composer, its steer queue, follow-ups and plan
// answers) ask of the runs. The runs implement it (WindowRunCommands); the callers hold it by
// reference, so neither side needs the other's header. GUI thread.
class RunCommands
{
public:
    // Sends a message of the window.
    virtual void sendMessage(const SendMessageRequest &request) = 0;
    // Stops a run; a quiet cancel leaves no trace (a new send replaces the run).
    virtual void cancelRun(const QUuid &runID, bool quietly) = 0;
    // The composer's Enter and circular button: sends what the composer holds as a new message;
    // stops the run of the conversation on screen; steers that run with a text (into its live
    // turn, queued, or as a follow-up).
    virtual void sendFromComposer() = 0;
    virtual void stopFromComposer() = 0;
    virtual void steerRun(const QString &prompt) = 0;

protected:
    ~RunCommands() = default;
};
