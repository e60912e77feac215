#pragma once

#include "platform/clock.h"
#include "ui/drop/window_file_drop_model.h"
#include "ui/signin/login_gate_kimi_key.h"
#include "ui/signin/login_gate_note.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/window/app_view_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// What a window shows while the application starts and signs in: the start-up stage while the
// sign-in check runs, the sign-in gate in its signed-out or its missing-CLI form, or the main
// shell once signed in. It also keeps the stage hand-off, through which the shell's views continue
// the bloom that the start-up stage began: set while the stage is shown, cleared 0.7 s after it
// goes away. GUI thread only; its delays run on the view model's clock.
//
// While the shell is shown the gate holds the window's parts (WindowParts, over the desktop's skills
// platform) and its file drop (WindowFileDropModel, over the view model's clock), made over the
// view model before the shell appears and let go after it has gone: the shell's views leave first,
// while the parts they show are still there. The view model is set once, when the window is made;
// its background one-shots wait from then on until the window's first frame with the shell. In the
// same way the sign-in gate's Kimi key and note are made before the gate shows (in either form) and
// let go after it has gone; the gate feeds the note. MainWindowStart makes the gate of each window
// and hands it to the window, whose child it then is.
class ContentGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MainWindowStart for each window")
    Q_PROPERTY(AppViewModel *viewModel READ viewModel NOTIFY viewModelChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(QString stageTitle READ stageTitle NOTIFY screenChanged)
    Q_PROPERTY(QString stageDetail READ stageDetail NOTIFY screenChanged)
    Q_PROPERTY(QString stageAccessibilityLabel READ stageTitle NOTIFY screenChanged)
    Q_PROPERTY(QString gateTitle READ gateTitle NOTIFY screenChanged)
    Q_PROPERTY(QString gateSubtitle READ gateSubtitle NOTIFY screenChanged)
    Q_PROPERTY(QString gateDetail READ gateDetail NOTIFY gateDetailChanged)
    Q_PROPERTY(bool gateAllowsKimiConnection READ gateAllowsKimiConnection NOTIFY screenChanged)
    Q_PROPERTY(QDateTime bloomEpoch READ bloomEpoch CONSTANT)
    // The bloom epoch while a hand-off is in force; undefined otherwise.
    Q_PROPERTY(QVariant stageHandoff READ stageHandoff NOTIFY stageHandoffChanged)
    // The window's parts and its file drop while the shell is shown; null otherwise.
    Q_PROPERTY(WindowParts *parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(WindowFileDropModel *fileDrop READ fileDrop NOTIFY partsChanged)
    // The sign-in gate's Kimi key and note while the gate is shown; null otherwise.
    Q_PROPERTY(LoginGateKimiKey *gateKimiKey READ gateKimiKey NOTIFY gatePartsChanged)
    Q_PROPERTY(LoginGateNote *gateNote READ gateNote NOTIFY gatePartsChanged)

public:
    enum class Screen { StartupStage, SignedOutGate, CliMissingGate, Shell };
    Q_ENUM(Screen)

    explicit ContentGate(QObject *parent = nullptr);

    AppViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(AppViewModel *viewModel);

    Screen screen() const { return m_screen; }
    QString stageTitle() const;
    QString stageDetail() const;
    QString gateTitle() const;
    QString gateSubtitle() const;
    QString gateDetail() const;
    bool gateAllowsKimiConnection() const { return m_screen == Screen::SignedOutGate; }
    QDateTime bloomEpoch() const { return m_bloomEpoch; }
    QVariant stageHandoff() const;
    WindowParts *parts() const { return m_parts; }
    WindowFileDropModel *fileDrop() const { return m_fileDrop; }
    LoginGateKimiKey *gateKimiKey() const { return m_kimiKey; }
    LoginGateNote *gateNote() const { return m_note; }

    static constexpr std::chrono::milliseconds handoffHoldTime{ 700 };

Q_SIGNALS:
    void viewModelChanged();
    void screenChanged();
    void gateDetailChanged();
    void stageHandoffChanged();
    void partsChanged();
    void gatePartsChanged();

private:
    void followAuthState();
    // Lets the view model's held one-shots go once the window has drawn a frame.
    void releaseOneShotsWithTheNextFrame();
    void setStageHandoff(std::optional<QDateTime> handoff);
    // Makes the shell's parts and file drop, or lets them go (deleted later, after the shell's
    // views).
    void setShellShown(bool shown);
    // Makes the sign-in gate's parts, or lets them go (deleted later, after the gate's views).
    void setGateShown(bool shown);
    void feedGateNote();
    Clock &clock() const;

    QPointer<AppViewModel> m_viewModel;
    QDateTime m_bloomEpoch;
    Screen m_screen = Screen::StartupStage;
    std::optional<QDateTime> m_stageHandoff;
    // Children of the gate: parts let go are deleted later, or with the gate.
    QPointer<WindowParts> m_parts;
    QPointer<WindowFileDropModel> m_fileDrop;
    QPointer<LoginGateKimiKey> m_kimiKey;
    QPointer<LoginGateNote> m_note;
};
