import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Usage
import Corvane.Ui.Accounts

// The card at the end of a provider's deck: a dashed card that adds an account and opens its login,
// or, while one of the provider's accounts signs in, "Finish signing in" with Cancel.
Item {
    id: root

    required property ProviderAccountDeckViewModel deck
    readonly property usageRingPalette ringPalette: UsageViews.palette(deck.provider)
    readonly property bool finishing: deck.isSigningIn

    implicitWidth: 168
    implicitHeight: 186

    HoverHandler {
        id: hover
        cursorShape: root.finishing ? Qt.ArrowCursor : Qt.PointingHandCursor
    }

    ScaleOnPressButton {
        id: addButton
        objectName: "addAccountButton"
        anchors.fill: parent
        visible: !root.finishing
        pressedScale: 0.95
        pressedOpacity: 1.0
        duration: 0.2
        onClicked: root.deck.addAccount()
        Accessible.name: qsTr("Add account")
        Accessible.description: root.deck.signInProblem

        Item {
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "transparent"
                border.width: 1.2
                border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, hover.hovered ? 0.32 : 0.18)
            }
            Column {
                anchors.centerIn: parent
                width: parent.width - 28
                spacing: 10
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    radius: 20
                    scale: hover.hovered ? 1.08 : 1
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.55)
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: root.ringPalette.start }
                        GradientStop { position: 1; color: root.ringPalette.end }
                    }
                    Behavior on scale { enabled: !MotionPreferences.reduceMotion; SpringAnimation { spring: 4; damping: 0.8 } }
                    Text {
                        anchors.centerIn: parent
                        text: "+"
                        color: "white"
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                }
                Text {
                    width: parent.width
                    text: qsTr("Add account")
                    color: Theme.primaryText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                }
                // Why the last login could not open, in full, in place of the invitation.
                PlainText {
                    objectName: "addAccountProblem"
                    width: parent.width
                    visible: text.length > 0
                    text: root.deck.signInProblem
                    color: Theme.systemOrange
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    visible: root.deck.signInProblem.length === 0
                    text: root.deck.provider === "codex" ? qsTr("Sign in with another Codex login") : qsTr("Sign in with another Claude login")
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Item {
        id: finishingState
        objectName: "finishSigningIn"
        anchors.fill: parent
        visible: root.finishing

        GlassSurface {
            id: glass
            anchors.fill: parent
            radius: 22
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
        }
        ShimmerOnce {
            anchors.fill: parent
            target: glass
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 28
            spacing: 10
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                running: root.finishing
            }
            Text {
                width: parent.width
                text: qsTr("Finish signing in")
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                width: parent.width
                text: qsTr("Complete the login in Terminal — this card fills in on its own.")
                color: Theme.secondaryText
                font.pixelSize: 11
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "cancelSignInButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Cancel")
                font.pixelSize: 11
                onClicked: root.deck.cancelSignIn()
            }
        }
    }
}
