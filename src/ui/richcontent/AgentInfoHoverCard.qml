import QtQuick
import Corvane.Ui.Effects

// The floating description of a subagent: a dot in its colour with its name, then its type, model
// and what it was asked to do (at most three lines), where known. 220 points wide.
Item {
    id: root

    required property string name
    required property color color
    property string agentType
    property string model
    property string agentDescription

    implicitWidth: 220
    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.ToolTip
    Accessible.name: root.name

    Rectangle {
        x: 0
        y: 8
        width: parent.width
        height: parent.height
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.25)
        opacity: 0.5
    }
    GlassSurface {
        anchors.fill: parent
        radius: 14
        reduceTransparency: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
    }

    Column {
        id: column

        x: 12
        y: 10
        width: parent.width - 24
        spacing: 6

        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.color
            }
            PlainText {
                width: parent.width - 14
                text: root.name
                color: Theme.primaryText
                font.pixelSize: 13
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "hoverCardType"
            visible: root.agentType.length > 0
            width: parent.width
            text: qsTr("Type:") + " <font color=\"" + Theme.primaryText + "\">" + root.agentType.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</font>"
            // The type is escaped (its "&" and "<" as entities) where the text is put together.
            textFormat: Text.StyledText
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "hoverCardModel"
            visible: root.model.length > 0
            width: parent.width
            text: qsTr("Model:") + " <font color=\"" + Theme.primaryText + "\">" + root.model.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</font>"
            // The model's name is escaped (its "&" and "<" as entities) where the text is put together.
            textFormat: Text.StyledText
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "hoverCardDescription"
            visible: root.agentDescription.length > 0
            width: parent.width
            text: root.agentDescription
            color: Theme.secondaryText
            font.pixelSize: 11
            maximumLineCount: 3
            elide: Text.ElideRight
            wrapMode: Text.Wrap
        }
    }
}
