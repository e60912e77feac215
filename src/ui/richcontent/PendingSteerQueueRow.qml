import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// One queued steer message: a handle mark, an arrow, its prompt (two lines at most), "Steer", a
// trash button and a menu with "Edit message" and the queueing switch.
Item {
    id: root

    required property string instructionId
    required property string prompt
    property bool queueingEnabled: true
    signal steerNowRequested
    signal editRequested
    signal removeRequested
    signal toggleQueueingRequested

    implicitHeight: Math.max(row.implicitHeight, 20) + 20

    GlassSurface {
        anchors.fill: parent
        radius: 14
        floating: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.18)
    }

    Row {
        id: row

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24
        spacing: 10

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "line.3.horizontal"
            color: Theme.tertiaryText
            width: 12
            height: 12
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.turn.down.right"
            color: Theme.secondaryText
            width: 13
            height: 13
        }
        PlainText {
            objectName: "steerPrompt"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x - steer.width - trash.width - more.width - 3 * row.spacing
            text: root.prompt
            color: Theme.secondaryText
            font.pixelSize: 15
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
        }
        T.AbstractButton {
            id: steer

            objectName: "steerNow"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: steerLabel.implicitWidth + 24
            implicitHeight: steerLabel.implicitHeight + 12
            Accessible.name: steerLabel.text
            onClicked: root.steerNowRequested()
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.14)
            }
            Text {
                id: steerLabel
                anchors.centerIn: parent
                text: qsTr("Steer")
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        T.AbstractButton {
            id: trash

            objectName: "steerRemove"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 20
            implicitHeight: 20
            hoverEnabled: true
            Accessible.name: qsTr("Remove")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Remove")
            ToolTip.delay: 600
            onClicked: root.removeRequested()
            contentItem: Symbol {
                name: "trash"
                color: Theme.secondaryText
            }
        }
        T.AbstractButton {
            id: more

            objectName: "steerMenuButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            Accessible.name: qsTr("More")
            onClicked: menu.open()
            background: Rectangle {
                radius: width / 2
                color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.16)
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "ellipsis"
                    color: Theme.secondaryText
                    width: 15
                    height: 15
                }
            }

            Menu {
                id: menu

                objectName: "steerMenu"
                y: more.height

                MenuItem {
                    objectName: "steerEdit"
                    text: qsTr("Edit message")
                    icon.source: "qrc:/Corvane/Ui/RichContent/symbols/pencil.svg"
                    onTriggered: root.editRequested()
                }
                MenuItem {
                    objectName: "steerToggleQueueing"
                    text: root.queueingEnabled ? qsTr("Turn off queueing") : qsTr("Turn on queueing")
                    icon.source: "qrc:/Corvane/Ui/RichContent/symbols/list.bullet.indent.svg"
                    onTriggered: root.toggleQueueingRequested()
                }
            }
        }
    }
}
