#pragma once

#include "platform/clock.h"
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
class ContentGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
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

    static constexpr std::chrono::milliseconds handoffHoldTime{ 700 };

Q_SIGNALS:
    void viewModelChanged();
    void screenChanged();
    void gateDetailChanged();
    void stageHandoffChanged();

private:
    void followAuthState();
    void setStageHandoff(std::optional<QDateTime> handoff);
    Clock &clock() const;

    QPointer<AppViewModel> m_viewModel;
    QDateTime m_bloomEpoch;
    Screen m_screen = Screen::StartupStage;
    std::optional<QDateTime> m_stageHandoff;
};
