import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// "Account": the Claude sign-in with its terminal login and log-out, and the sign-in note.
SettingsSectionCard {
    id: root

    required property AppViewModel viewModel
    property bool isLoggingOut: false
    readonly property int authState: viewModel.session.authState
    signal logoutRequested

    title: qsTr("Account")

    SettingsRow {
        title: qsTr("Claude account")
        subtitle: root.authState === SessionViewModel.Unauthenticated || root.authState === SessionViewModel.BinaryMissing
            ? root.viewModel.session.authMessage
            : qsTr("Corvane can send and resume Claude sessions.")
        SettingsCapsuleButton {
            objectName: "claudeLoginButton"
            wide: true
            text: qsTr("Open Login")
            onClicked: root.viewModel.openClaudeLogin()
        }
        SettingsCapsuleButton {
            objectName: "claudeLogoutButton"
            wide: true
            destructive: true
            text: root.isLoggingOut ? "" : qsTr("Log Out")
            enabled: root.authState === SessionViewModel.Authenticated && !root.isLoggingOut
            opacity: enabled || root.isLoggingOut ? 1 : 0.5
            onClicked: root.logoutRequested()

            BusyIndicator {
                anchors.centerIn: parent
                width: 16
                height: 16
                running: root.isLoggingOut
                visible: running
            }
        }
    }
    SettingsDivider {
        visible: root.viewModel.session.authStatusNote.length > 0
    }
    PlainText {
        objectName: "authStatusNote"
        visible: text.length > 0
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        width: parent.width
        text: root.viewModel.session.authStatusNote
        color: Theme.secondaryText
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
