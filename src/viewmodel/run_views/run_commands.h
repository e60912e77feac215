#pragma once

#include "viewmodel/run_views/follow_up.h"

#include <QString>
#include <QUuid>

// What the parts built before the run control (the composer, its steer queue, follow-ups and plan
// answers) ask of the runs. The run control implements it (WindowRunCommands); the callers hold it
// by reference, so neither side needs the other's header. GUI thread.
class RunCommands
{
public:
    // Sends a message of the window.
    virtual void sendMessage(const SendMessageRequest &request) = 0;
    // Stops a run; a quiet cancel leaves no trace (a new send replaces the run).
    virtual void cancelRun(const QUuid &runID, bool quietly) = 0;
    // Steers the run of the conversation on screen with a text (into its live turn, queued, or as
    // a follow-up): the composer's Enter and circular button while a run works.
    virtual void steerRun(const QString &prompt) = 0;

protected:
    ~RunCommands() = default;
};
