import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.ViewModel
import Corvane.Ui.ComputerUse

// The card that walks the user through what computer use needs on this desktop: the session's
// accessibility bus (switched on here, with the user's consent) and screen capture through an X
// display (shown as it stands). Both rows follow the model's once-a-second reads.
Item {
    id: root

    required property ComputerUsePermissionModel model
    property bool badgePulse: false

    implicitWidth: 500
    implicitHeight: 460

    Component.onCompleted: root.badgePulse = true

    Rectangle {
        id: card

        objectName: "permissionCard"
        anchors.fill: parent
        anchors.margins: 10
        radius: 26
        color: root.model.allGranted ? Qt.tint(Theme.windowBackground, Qt.rgba(0.19, 0.82, 0.35, 0.07))
                                     : Theme.windowBackground
        border.width: 0.8
        border.color: Qt.rgba(1, 1, 1, 0.16)

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 46
            spacing: 0

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    source: ImageResources.appIcon
                    sourceSize.width: 128
                    sourceSize.height: 128
                    Accessible.ignored: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 4
                    text: qsTr("Grant Permissions")
                    color: Theme.primaryText
                    font.pixelSize: 26
                    font.bold: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Corvane needs a few permissions\nto enable Computer Use.")
                    color: Theme.secondaryText
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.15
                }
            }

            Item {
                width: 1
                height: 32
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 28
                anchors.rightMargin: 28
                spacing: 10

                ComputerUsePermissionRow {
                    width: parent.width
                    key: "accessibility"
                    title: "Accessibility bus"
                    explanation: "Read and operate other applications' windows."
                    symbol: Qt.resolvedUrl("symbols/accessibility.svg")
                    granted: root.model.accessibilityGranted
                    canEnable: true
                    badgePulse: root.badgePulse
                    onEnableRequested: root.model.enableAccessibility()
                }
                ComputerUsePermissionRow {
                    width: parent.width
                    key: "screenCapture"
                    title: "Screen capture"
                    explanation: "See windows through the X display (X11 or Xwayland)."
                    symbol: Qt.resolvedUrl("symbols/viewfinder.svg")
                    granted: root.model.screenCaptureGranted
                    canEnable: false
                    badgePulse: root.badgePulse
                }
            }

            Item {
                width: 1
                height: 16
                visible: hint.visible
            }

            Rectangle {
                id: hint

                objectName: "setupHint"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.model.showsHint
                width: hintText.implicitWidth + 28
                height: hintText.implicitHeight + 16
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.07)

                Text {
                    id: hintText

                    anchors.centerIn: parent
                    text: qsTr("Turning on the accessibility bus for this session…")
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.2
                }
            }
        }

        Button {
            id: closeButton

            objectName: "closeButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 16
            anchors.rightMargin: 16
            width: 30
            height: 30
            Accessible.name: qsTr("Close")
            background: Rectangle {
                radius: 15
                color: Qt.rgba(1, 1, 1, closeButton.hovered ? 0.14 : 0.08)
                border.width: 0.8
                border.color: Qt.rgba(1, 1, 1, 0.1)
            }
            contentItem: Image {
                source: Qt.resolvedUrl("symbols/xmark.svg")
                sourceSize.width: 12
                sourceSize.height: 12
                fillMode: Image.Pad
                opacity: 0.6
            }
            onClicked: root.model.close()
        }
    }
}
