#pragma once

#include "viewmodel/run_views/run_commands.h"

class RunCleanupController;
class SendController;
class SteerController;

// The window's run commands, carried out by its run controllers. The controllers are built after
// the parts that hold the commands, so the window attaches them once they exist (before any
// command can arrive). GUI thread.
class WindowRunCommands final : public RunCommands
{
public:
    void attach(SendController &send, RunCleanupController &cleanup, SteerController &steer);

    void sendMessage(const SendMessageRequest &request) override;
    void cancelRun(const QUuid &runID, bool quietly) override;
    void steerRun(const QString &prompt) override;

private:
    SendController *m_send = nullptr;
    RunCleanupController *m_cleanup = nullptr;
    SteerController *m_steer = nullptr;
};
