#pragma once

#include "model/agent_approval_request.h"

#include <QString>
#include <QUuid>

#include <optional>

struct RunTableState;

// What a window lets another window ask of its runs: find the run of a thread, read its run table,
// stop a run, and answer a permission prompt or a plan question it holds. The window's AppViewModel implements it; a
// feature that acts on another window's run holds this face, never the window.
class PeerRunControl
{
public:
    virtual std::optional<QUuid> runIDForThread(const QString &threadID) const = 0;
    virtual const RunTableState &runTable() const = 0;
    // `quietly`: no cancelled message, as when a steer replaces the run.
    virtual void cancelRun(const QUuid &runID, bool quietly) = 0;
    // Stops the run for a message sent meanwhile in another window, quietly: its cut answer says
    // it was interrupted by that message.
    virtual void interruptRunForNextMessage(const QUuid &runID) = 0;
    virtual void answerPermissionRequest(const QString &requestID, AgentApprovalChoice choice) = 0;
    virtual void answerPlanQuestion(const QString &requestID, const QString &answer) = 0;
    virtual void dismissPlanInputRequest(const QString &requestID) = 0;

protected:
    ~PeerRunControl() = default;
};
