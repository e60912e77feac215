import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// One permission: its icon, title and explanation, and either an "Enable" button (while it is not
// held and the user can switch it on here), a "Granted" badge, or a plain "Unavailable" label.
Rectangle {
    id: root

    required property string key
    required property string title
    required property string explanation
    required property url symbol
    required property bool granted
    // Whether this panel can switch the permission on.
    required property bool canEnable
    property bool badgePulse: false

    signal enableRequested

    readonly property color green: "#30d158"

    objectName: "permissionRow:" + key
    implicitHeight: content.implicitHeight + 28
    radius: 20
    color: granted ? Qt.rgba(0.19, 0.82, 0.35, 0.08) : Qt.rgba(1, 1, 1, 0.06)
    Behavior on color { ColorAnimation { duration: 250 } }

    Row {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Rectangle {
            width: 46
            height: 46
            radius: 23
            anchors.verticalCenter: parent.verticalCenter
            color: root.granted ? Qt.rgba(0.19, 0.82, 0.35, 0.16) : Qt.rgba(0.04, 0.52, 1, 0.12)

            Image {
                anchors.centerIn: parent
                source: root.symbol
                sourceSize.width: 22
                sourceSize.height: 22
                Accessible.ignored: true
            }
        }

        Column {
            width: content.width - 46 - trailing.width - 2 * content.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            PlainText {
                width: parent.width
                text: root.title
                color: Theme.primaryText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            PlainText {
                width: parent.width
                text: root.explanation
                color: Theme.secondaryText
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }

        Item {
            id: trailing

            width: Math.max(badge.implicitWidth, enable.implicitWidth, unavailable.implicitWidth)
            height: 30
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                id: badge

                objectName: "grantedBadge:" + root.key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.granted
                implicitWidth: badgeRow.implicitWidth + 22
                width: implicitWidth
                height: 26
                radius: 13
                color: Qt.rgba(0.19, 0.82, 0.35, root.badgePulse ? 0.9 : 0.75)
                scale: root.badgePulse ? 1.03 : 0.98
                Behavior on color { ColorAnimation { duration: 1200; easing.type: Easing.InOutQuad } }
                Behavior on scale { NumberAnimation { duration: 1200; easing.type: Easing.InOutQuad } }

                Row {
                    id: badgeRow

                    anchors.centerIn: parent
                    spacing: 5

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Qt.resolvedUrl("symbols/checkmark.svg")
                        sourceSize.width: 12
                        sourceSize.height: 12
                        Accessible.ignored: true
                    }
                    Text {
                        text: qsTr("Granted")
                        color: "white"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }

            Button {
                id: enable

                objectName: "enableButton:" + root.key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.granted && root.canEnable
                text: "Enable"
                Accessible.name: "Enable " + root.title
                implicitHeight: 28
                leftPadding: 14
                rightPadding: 14
                background: Rectangle {
                    radius: height / 2
                    color: enable.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                }
                contentItem: PlainText {
                    text: enable.text
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.enableRequested()
            }

            Text {
                id: unavailable

                objectName: "unavailable:" + root.key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.granted && !root.canEnable
                text: qsTr("Unavailable")
                color: Theme.secondaryText
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
