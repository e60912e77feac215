#include "viewmodel/run_control/window_run_commands.h"

#include "viewmodel/run_control/run_cleanup_controller.h"
#include "viewmodel/run_control/send_controller.h"
#include "viewmodel/run_control/steer_controller.h"

void WindowRunCommands::attach(SendController &send, RunCleanupController &cleanup, SteerController &steer)
{
    m_send = &send;
    m_cleanup = &cleanup;
    m_steer = &steer;
}

void WindowRunCommands::sendMessage(const SendMessageRequest &request)
{
    Q_ASSERT(m_send);
    m_send->sendMessage(request);
}

void WindowRunCommands::cancelRun(const QUuid &runID, bool quietly)
{
    Q_ASSERT(m_cleanup);
    m_cleanup->cancelRun(runID, quietly);
}

void WindowRunCommands::steerRun(const QString &prompt)
{
    Q_ASSERT(m_steer);
    m_steer->steerRun(prompt);
}
