import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Accounts

// The sheet of a provider that must sign in again: why, the way back in (the CLI's login in a
// terminal, or the Kimi key or Modal tokens), a switch to a working model of another provider, and
// "Not now". It reads the challenge from its face on every change and keeps only what is typed.
Item {
    id: root

    required property ProviderAuthChallengeViewModel challenge
    property bool reduceMotion: MotionPreferences.reduceMotion
    // The challenge the sheet was opened for: closing the sheet ends that one only.
    readonly property string openedFor: challenge.challengeId

    implicitWidth: 460
    implicitHeight: challenge.hasChallenge ? column.implicitHeight + 52 : 180

    Connections {
        target: root.challenge
        function onSaved() {
            kimiKey.text = "";
            tokenID.text = "";
            tokenSecret.text = "";
        }
    }
    Component.onDestruction: root.challenge.sheetClosed(root.openedFor)
    // Escape is "Not now".
    Keys.onEscapePressed: root.challenge.notNow()

    ColumnLayout {
        id: column
        visible: root.challenge.hasChallenge
        anchors.fill: parent
        anchors.margins: 26
        spacing: 18

        RowLayout {
            spacing: 14
            Layout.fillWidth: true
            AccountProviderIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                provider: root.challenge.provider
                size: 30
                frameSize: 30
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                PlainText {
                    objectName: "challengeTitle"
                    Layout.fillWidth: true
                    text: root.challenge.title
                    color: Theme.primaryText
                    font.pixelSize: 19
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                PlainText {
                    Layout.fillWidth: true
                    text: root.challenge.subtitle
                    color: Theme.secondaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.challenge.provider === "kimi" || root.challenge.provider === "kimi-modal"
            spacing: 6
            TextField {
                id: kimiKey
                objectName: "kimiKeyField"
                Layout.fillWidth: true
                visible: root.challenge.provider === "kimi"
                placeholderText: qsTr("Kimi Code API key")
                echoMode: TextInput.Password
                onAccepted: root.challenge.submitKimiKey(text)
            }
            TextField {
                id: tokenID
                objectName: "modalTokenIDField"
                Layout.fillWidth: true
                visible: root.challenge.provider === "kimi-modal"
                placeholderText: qsTr("Modal token ID")
                echoMode: TextInput.Password
            }
            TextField {
                id: tokenSecret
                objectName: "modalTokenSecretField"
                Layout.fillWidth: true
                visible: root.challenge.provider === "kimi-modal"
                placeholderText: qsTr("Modal token secret")
                echoMode: TextInput.Password
                onAccepted: root.challenge.submitModalTokens(tokenID.text, text)
            }
            Text {
                text: root.challenge.provider === "kimi" ? qsTr("Stored in this computer’s keychain.") : qsTr("Both values are stored in this computer’s keychain.")
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }

        RowLayout {
            objectName: "challengeStatus"
            Layout.fillWidth: true
            visible: root.challenge.isAwaitingLogin || root.challenge.statusNote.length > 0
            spacing: 9
            BusyIndicator {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                visible: root.challenge.isAwaitingLogin
                running: visible
            }
            PlainText {
                Layout.fillWidth: true
                text: root.challenge.statusNote
                color: Theme.secondaryText
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }

        PlainText {
            objectName: "challengeError"
            Layout.fillWidth: true
            visible: root.challenge.errorText.length > 0
            text: "\u26A0 " + root.challenge.errorText
            color: Theme.destructive
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        ChallengeDetail {
            Layout.fillWidth: true
            visible: root.challenge.hasDetail
            label: root.challenge.detailLabel
            detail: root.challenge.detail
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Button {
                id: useAlternative

                objectName: "useAlternativeButton"
                visible: root.challenge.alternativeLabel.length > 0
                text: qsTr("Use ") + root.challenge.alternativeLabel
                contentItem: PlainControlLabel {
                    control: useAlternative
                }
                onClicked: root.challenge.useAlternative()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "notNowButton"
                text: qsTr("Not now")
                onClicked: root.challenge.notNow()
            }
            Button {
                id: primary

                objectName: "primaryButton"
                text: root.challenge.primaryLabel
                contentItem: PlainControlLabel {
                    control: primary
                }
                highlighted: true
                enabled: root.challenge.canSubmit(kimiKey.text, tokenID.text, tokenSecret.text)
                onClicked: root.challenge.submit(kimiKey.text, tokenID.text, tokenSecret.text)
            }
        }
    }
}
