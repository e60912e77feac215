import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Usage
import Corvane.Ui.Accounts

// The capsule at the foot of an account card: "Sign in", "In use" with the pulsing dot, the time
// the limit resets, or "Ready" ("Switch to this account" while hovered). `isActive` is the account
// in use: the active account while it is signed in.
Rectangle {
    id: root

    required property string text
    required property bool isActive
    required property bool needsSignIn
    required property bool isAtLimit
    required property bool hovered
    required property usageRingPalette ringPalette
    required property bool reduceMotion

    readonly property color ink: isActive ? ringPalette.solid : Theme.secondaryText
    readonly property string symbol: isActive ? "" : needsSignIn ? "\u26A0" : isAtLimit ? "\u25F7" : "\u21C4"
    readonly property string shownText: !isActive && !needsSignIn && !isAtLimit && hovered ? qsTr("Switch to this account") : text

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: isActive ? Qt.rgba(ringPalette.solid.r, ringPalette.solid.g, ringPalette.solid.b, 0.14)
                    : Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.07)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        ActiveDot {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isActive
            color: root.ringPalette.solid
            reduceMotion: root.reduceMotion
        }
        PlainText {
            visible: root.symbol.length > 0
            text: root.symbol
            color: root.ink
            font.pixelSize: 11
            Accessible.ignored: true
        }
        PlainText {
            objectName: "capsuleText"
            text: root.shownText
            color: root.ink
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
