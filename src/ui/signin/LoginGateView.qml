import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.SignIn

// The full-window sign-in gate, shown while the Claude CLI is signed out or missing: the icon, the
// gate's title and subtitle, on the signed-out form the button that opens the CLI's own login in a
// terminal and the Kimi Code key as another way in, on the missing-CLI form how to install the CLI
// and a button that looks for it again, and a note (the view model's sign-in note, else the
// detail). The gate never decides the sign-in state itself; the window switches screens
// when the view model's state changes.
//
// Connect hands the key, as typed, out through kimiConnectRequested; whoever stores it answers with
// finishKimiConnect(error), an empty error for success, after which the gate asks for the Claude
// check that lets the window in.
Item {
    id: root

    required property AppViewModel viewModel
    required property string title
    required property string subtitle
    // The Kimi key as typed and the note (from the view model's sign-in note and the gate's
    // detail), made and fed by the window's content gate while the gate shows.
    required property LoginGateKimiKey kimiKey
    required property LoginGateNote note
    property bool allowsKimiConnection: false
    // The missing-CLI form: there is no CLI to log in with yet.
    property bool isCliMissing: false

    signal kimiConnectRequested(string key)

    function finishKimiConnect(error: string) {
        root.kimiKey.finishConnect(error);
        if (error.length === 0)
            root.viewModel.checkClaudeAuthentication();
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0.18) }
            GradientStop { position: 1; color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.06) }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 72, 900)
        spacing: 26

        LoginGateAppIcon {
            Layout.alignment: Qt.AlignHCenter
            iconSize: 74
            cornerRadius: 12
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            spacing: 10

            PlainText {
                Layout.fillWidth: true
                text: root.title
                color: Theme.primaryText
                font.pixelSize: 58
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            PlainText {
                Layout.fillWidth: true
                text: root.subtitle
                color: Theme.secondaryText
                font.pixelSize: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 390
            Layout.maximumWidth: 390
            spacing: 14

            LoginGateCapsuleButton {
                objectName: "openClaudeLoginButton"
                Layout.fillWidth: true
                visible: !root.isCliMissing
                text: qsTr("Open Claude Code Login")
                onClicked: root.viewModel.openClaudeLogin()
            }

            Text {
                objectName: "installClaudeHint"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                visible: root.isCliMissing
                text: qsTr("Install it with “npm install -g @anthropic-ai/claude-code”, or put “claude” on your PATH or in ~/.local/bin, then check again.")
                color: Theme.primaryText
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            LoginGateCapsuleButton {
                objectName: "checkClaudeAgainButton"
                Layout.fillWidth: true
                visible: root.isCliMissing
                text: qsTr("Check Again")
                onClicked: root.viewModel.checkClaudeAuthentication()
            }

            RowLayout {
                Layout.fillWidth: true
                visible: root.allowsKimiConnection
                spacing: 10

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.separator
                }
                Text {
                    text: qsTr("or")
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.separator
                }
            }

            RowLayout {
                objectName: "kimiKeyRow"
                Layout.fillWidth: true
                visible: root.allowsKimiConnection
                spacing: 10

                ModelProviderIconView {
                    provider: "kimi"
                    size: 20
                    Accessible.ignored: true
                }
                SecretTextField {
                    id: keyField
                    objectName: "kimiKeyField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Kimi Code API key")
                    secret: root.kimiKey.key
                    onSecretEdited: secret => root.kimiKey.key = secret
                }
                Button {
                    objectName: "kimiConnectButton"
                    text: qsTr("Connect")
                    enabled: root.kimiKey.canConnect
                    onClicked: root.kimiConnectRequested(root.kimiKey.key)
                }
            }

            PlainText {
                objectName: "kimiConnectionError"
                Layout.fillWidth: true
                visible: root.allowsKimiConnection && root.kimiKey.error.length > 0
                text: root.kimiKey.error
                color: Theme.destructive
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            PlainText {
                objectName: "loginGateNote"
                Layout.fillWidth: true
                visible: root.note.text.length > 0
                text: root.note.text
                color: Theme.secondaryText
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
