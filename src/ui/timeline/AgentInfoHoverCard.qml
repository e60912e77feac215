import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The floating card that describes a subagent: a dot in its colour with its name, then its type,
// model and task where known. 220 wide, on glass; it never takes the pointer.
Item {
    id: root

    required property string name
    required property string agentColor
    required property string agentType
    required property string model
    required property string agentDescription

    width: 220
    height: content.height + 20
    enabled: false

    SoftShadow {
        anchors.fill: parent
        radius: 14
        blur: 16
        offsetY: 8
        strength: 0.25
    }
    GlassSurface {
        anchors.fill: parent
        radius: 14
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
    }
    Column {
        id: content

        x: 12
        y: 10
        width: root.width - 24
        spacing: 6

        Row {
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.agentColor
            }
            Text {
                text: root.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: Theme.primaryText
            }
        }
        Repeater {
            model: [{ label: qsTr("Type:"), value: root.agentType }, { label: qsTr("Model:"), value: root.model }]

            Row {
                required property var modelData

                visible: modelData.value.length > 0
                spacing: 4

                Text {
                    text: parent.modelData.label
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
                Text {
                    text: parent.modelData.value
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.primaryText
                }
            }
        }
        Text {
            visible: root.agentDescription.length > 0
            width: content.width
            text: root.agentDescription
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
