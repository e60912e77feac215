import QtQuick
import Corvane.Ui.Effects

// One commit: its short hash on a chip and its subject, over its author and date.
Item {
    id: root

    required property string hash
    required property string shortHash
    required property string subject
    required property string authorLine
    property bool isSelected: false

    signal chosen

    implicitHeight: column.implicitHeight + 6 + 12
    Accessible.role: Accessible.ListItem
    Accessible.name: subject + ", " + authorLine
    Accessible.selected: isSelected
    Accessible.onPressAction: root.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
            : hover.hovered ? Theme.hoverFill : "transparent"
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.chosen()
    }

    Column {
        id: column

        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Row {
            width: parent.width
            spacing: 8

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: chip.implicitWidth + 14
                height: chip.implicitHeight + 6

                GlassSurface {
                    anchors.fill: parent
                    radius: height / 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
                }
                PlainText {
                    id: chip

                    anchors.centerIn: parent
                    text: root.shortHash
                    color: Theme.primaryText
                    font.family: "monospace"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x
                text: root.subject
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
        PlainText {
            width: parent.width
            text: root.authorLine
            color: Theme.secondaryText
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
}
