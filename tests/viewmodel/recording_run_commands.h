#pragma once

#include "viewmodel/runs/run_cleanup_controller.h"
#include "viewmodel/runs/send_controller.h"
#include "viewmodel/runs/steer_controller.h"
#include "viewmodel/window/app_view_model.h"

#include <functional>

// Takes the window's run commands while it lives: a command the test gave a handler goes to the
// handler, every other one to the window's run controllers as usual.
class RecordingRunCommands final : public RunCommands
{
public:
    explicit RecordingRunCommands(AppViewModel &vm)
        : m_vm(vm)
    {
        m_vm.runCommands().divert(this);
    }
    ~RecordingRunCommands() { m_vm.runCommands().divert(nullptr); }
    RecordingRunCommands(const RecordingRunCommands &) = delete;
    RecordingRunCommands &operator=(const RecordingRunCommands &) = delete;

    std::function<void(const SendMessageRequest &request)> onSendMessage;
    std::function<void(const QUuid &runID, bool quietly)> onCancelRun;
    std::function<void()> onSendFromComposer;
    std::function<void()> onStopFromComposer;
    std::function<void(const QString &prompt)> onSteerRun;

    void sendMessage(const SendMessageRequest &request) override
    {
        onSendMessage ? onSendMessage(request) : m_vm.sendController().sendMessage(request);
    }
    void cancelRun(const QUuid &runID, bool quietly) override
    {
        onCancelRun ? onCancelRun(runID, quietly) : m_vm.runCleanupController().cancelRun(runID, quietly);
    }
    void sendFromComposer() override
    {
        onSendFromComposer ? onSendFromComposer() : m_vm.sendController().sendFromComposer();
    }
    void stopFromComposer() override
    {
        onStopFromComposer ? onStopFromComposer() : m_vm.sendController().stopFromComposer();
    }
    void steerRun(const QString &prompt) override
    {
        onSteerRun ? onSteerRun(prompt) : m_vm.steerController().steerRun(prompt);
    }

private:
    AppViewModel &m_vm;
};
