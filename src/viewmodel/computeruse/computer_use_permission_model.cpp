#include "viewmodel/computeruse/computer_use_permission_model.h"

#include "platform/background_job.h"

ComputerUsePermissionModel::ComputerUsePermissionModel(Check check, QObject *parent)
    : QObject(parent)
    , m_check(check ? std::move(check) : Check(qOverload<bool>(&ComputerUseBridge::permissionStatus)))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ComputerUsePermissionModel::refresh);
}

ComputerUsePermissionModel::~ComputerUsePermissionModel() = default;

void ComputerUsePermissionModel::start()
{
    refresh();
    m_timer.start();
}

void ComputerUsePermissionModel::stop()
{
    m_timer.stop();
}

void ComputerUsePermissionModel::refresh()
{
    if (m_checking) {
        ++m_skippedTicks;
        return;
    }
    runCheck(false);
}

void ComputerUsePermissionModel::enableAccessibility()
{
    const bool hinted = showsHint();
    // The helper switches the bus on only for a prompt the user has agreed to: this press.
    ComputerUseBridge::recordAccessConsent();
    if (!m_setupStarted) {
        m_setupStarted = true;
        Q_EMIT accessibilitySetupStartedChanged();
    }
    if (showsHint() != hinted)
        Q_EMIT hintChanged();
    // A read in flight does not stand in for the consent: the prompt runs once it has ended.
    if (m_checking)
        m_promptPending = true;
    else
        runCheck(true);
}

void ComputerUsePermissionModel::close()
{
    stop();
    Q_EMIT closeRequested();
}

void ComputerUsePermissionModel::runCheck(bool prompt)
{
    m_checking = true;
    BackgroundJob::run(
        this, [check = m_check, prompt] { return check(prompt); },
        [this](std::optional<ComputerUseBridge::PermissionStatus> status) {
            m_checking = false;
            apply(status);
            Q_EMIT checked();
            if (m_promptPending) {
                m_promptPending = false;
                runCheck(true);
            }
        });
}

void ComputerUsePermissionModel::apply(const std::optional<ComputerUseBridge::PermissionStatus> &status)
{
    // No answer (no server, no python) shows nothing granted.
    const ComputerUseBridge::PermissionStatus next = status.value_or(ComputerUseBridge::PermissionStatus{});
    if (next == m_status)
        return;
    const bool hinted = showsHint();
    m_status = next;
    Q_EMIT statusChanged();
    if (showsHint() != hinted)
        Q_EMIT hintChanged();
}
