#pragma once

#include "agents/computeruse/computer_use_bridge.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The state behind the computer-use permission panel: whether the session's accessibility bus is
// enabled and whether windows can be captured, read once a second by running the server script's
// check off the GUI thread. A tick while a check still runs is skipped, so slow checks never pile up.
// "Enable" asks the script to enable the accessibility bus, which is the user's consent; screen
// capture has no switch on Linux (it needs an X display), so its row only shows its state.
class ComputerUsePermissionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the computer-use permission window")
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY statusChanged)
    Q_PROPERTY(bool screenCaptureGranted READ screenCaptureGranted NOTIFY statusChanged)
    Q_PROPERTY(bool allGranted READ allGranted NOTIFY statusChanged)
    Q_PROPERTY(bool accessibilitySetupStarted READ accessibilitySetupStarted NOTIFY accessibilitySetupStartedChanged)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY hintChanged)

public:
    // Reads the status; `prompt` also enables the accessibility bus. Runs on a worker thread.
    using Check = std::function<std::optional<ComputerUseBridge::PermissionStatus>(bool prompt)>;

    // `check` defaults to the installed server's (ComputerUseBridge::permissionStatus).
    explicit ComputerUsePermissionModel(Check check = {}, QObject *parent = nullptr);
    ~ComputerUsePermissionModel() override;

    bool accessibilityGranted() const { return m_status.accessibility; }
    bool screenCaptureGranted() const { return m_status.screenCapture; }
    bool allGranted() const { return m_status.accessibility && m_status.screenCapture; }
    bool accessibilitySetupStarted() const { return m_setupStarted; }
    // "Enable" was pressed and the bus is still off.
    bool showsHint() const { return m_setupStarted && !m_status.accessibility; }

    // Starts the once-a-second reads (with one at once); stops them.
    void start();
    void stop();
    // One read, unless one is still running (then the tick is skipped).
    void refresh();
    bool isChecking() const { return m_checking; }
    int skippedTicks() const { return m_skippedTicks; }

    // The user's consent: enables the accessibility bus through the script, then reads again.
    Q_INVOKABLE void enableAccessibility();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void statusChanged();
    void accessibilitySetupStartedChanged();
    void hintChanged();
    void closeRequested();
    // A read ended (applied or not): for tests and the window.
    void checked();

private:
    void runCheck(bool prompt);
    void apply(const std::optional<ComputerUseBridge::PermissionStatus> &status);

    Check m_check;
    QTimer m_timer;
    ComputerUseBridge::PermissionStatus m_status;
    bool m_setupStarted = false;
    bool m_checking = false;
    bool m_promptPending = false;
    int m_skippedTicks = 0;
};
