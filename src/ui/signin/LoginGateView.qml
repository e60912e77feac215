import QtQuick
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.SignIn

// The full-window sign-in gate, shown while the Claude CLI is signed out or missing: the icon, the
// gate's title and subtitle, the button that opens the CLI's own login in a terminal, and a note
// (the view model's sign-in note, else the detail). The gate never decides the sign-in state
// itself; the window switches screens when the view model's state changes.
Item {
    id: root

    required property AppViewModel viewModel
    required property string title
    required property string subtitle
    required property string detail

    LoginGateNote {
        id: note
        authStatusNote: root.viewModel.session.authStatusNote
        detail: root.detail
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

            Text {
                Layout.fillWidth: true
                text: root.title
                color: Theme.primaryText
                font.pixelSize: 58
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            Text {
                Layout.fillWidth: true
                text: root.subtitle
                color: Theme.secondaryText
                font.pixelSize: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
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
                text: qsTr("Open Claude Code Login")
                onClicked: root.viewModel.openClaudeLogin()
            }

            Text {
                objectName: "loginGateNote"
                Layout.fillWidth: true
                visible: note.text.length > 0
                text: note.text
                color: Theme.secondaryText
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
