import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.App
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell
import Corvane.Ui.SignIn

// A main window: a standard window of the desktop (its title bar, moving and resizing are the
// window manager's), always dark, never smaller than 1120 by 720. It shows the start-up stage
// while the sign-in check runs, the sign-in gate when signed out or without the Claude CLI, and
// the main shell once signed in, and starts the view model when it is first shown. The application's
// start makes the window's content gate and update service and hands them over (MainWindowStart).
ApplicationWindow {
    id: window

    required property AppViewModel viewModel
    // Which screen the window shows, over the view model.
    required property ContentGate gate
    // The window's own update probes, and the answer to the user's check.
    required property AppUpdateService updates
    readonly property bool isFullscreen: visibility === Window.FullScreen

    width: Math.max(minimumWidth, Math.min(1440, Screen.desktopAvailableWidth))
    height: Math.max(minimumHeight, Math.min(900, Screen.desktopAvailableHeight))
    minimumWidth: 1120
    minimumHeight: 720
    visible: true
    title: "Corvane"
    color: Theme.windowBackground

    // The window manager keeps the minimum size; where none does (a bare X server), the window
    // returns to it.
    onWidthChanged: if (width < minimumWidth)
        width = minimumWidth
    onHeightChanged: if (height < minimumHeight)
        height = minimumHeight
    // A sign-in made in a terminal meanwhile is noticed when the user comes back.
    onActiveChanged: if (active)
        window.viewModel.recheckSignInsOnActivation()

    // The plain backdrop behind everything: the window background deepening towards the bottom.
    Rectangle {
        anchors.fill: parent
        visible: !window.isFullscreen
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.windowBackground }
            GradientStop { position: 1; color: Theme.deepBackground }
        }
    }

    // The screens' components read the gate and the window from this file's scope.
    // qmllint disable unqualified
    Loader {
        id: stage

        anchors.fill: parent
        active: window.gate.screen === ContentGate.StartupStage
        sourceComponent: StartupBuildStageView {
            objectName: "startupStage"
            title: window.gate.stageTitle
            detail: window.gate.stageDetail
            accessibilityLabel: window.gate.stageAccessibilityLabel
            bloomEpoch: window.gate.bloomEpoch
        }
    }

    Loader {
        id: signInGate

        anchors.fill: parent
        active: (window.gate.screen === ContentGate.SignedOutGate || window.gate.screen === ContentGate.CliMissingGate)
            && window.gate.gateKimiKey !== null
        sourceComponent: LoginGateView {
            objectName: window.gate.screen === ContentGate.CliMissingGate ? "cliMissingGate" : "signedOutGate"
            viewModel: window.viewModel
            title: window.gate.gateTitle
            subtitle: window.gate.gateSubtitle
            kimiKey: window.gate.gateKimiKey
            note: window.gate.gateNote
            allowsKimiConnection: window.gate.gateAllowsKimiConnection
            isCliMissing: window.gate.screen === ContentGate.CliMissingGate
            opacity: 0
            onKimiConnectRequested: key => window.viewModel.composer.connectKimiCode(key)
            Component.onCompleted: opacity = 1

            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
        }
    }

    // The outcome of a Kimi Code key typed into the gate goes back to the gate.
    Connections {
        target: window.viewModel.composer

        function onKimiCodeConnected(error: string) {
            const gateView = signInGate.item as LoginGateView;
            if (gateView)
                gateView.finishKimiConnect(error);
        }
    }

    Loader {
        id: shell

        anchors.fill: parent
        active: window.gate.screen === ContentGate.Shell
        sourceComponent: MainShellView {
            objectName: "mainShell"
            viewModel: window.viewModel
            parts: window.gate.parts
            fileDrop: window.gate.fileDrop
            isFullscreen: window.isFullscreen
            isUpdateAvailable: window.updates.isUpdateAvailable
            latestVersion: window.updates.latestVersion
            onUpdateRequested: window.updates.checkForUpdates()
        }
    }

    UpdateOfferDialog {
        objectName: "updateOfferDialog"
        updates: window.updates
    }

    // Quits the application, as closing its last window does, from every screen.
    Shortcut {
        objectName: "quitShortcut"
        sequences: ["Ctrl+Q"]
        onActivated: Qt.quit()
    }

    // The ring around the control the keyboard focus moved to, in the overlay so that it is drawn
    // over the popups too.
    WindowFocusRing {
        parent: T.Overlay.overlay
        anchors.fill: parent
    }

    // qmllint enable unqualified

    Component.onCompleted: {
        // Before anything opens in the window.
        WindowPalette.darkenWindow(window);
        WindowPalette.darkenQtDialogs(window);
        // The keyboard reaches the window from its first frame, not from a first click.
        window.requestActivate();
        window.viewModel.startUp();
    }
}
