import QtQuick
import Corvane.Ui.Effects

// The frame of a card shown above the composer while the agent waits for an answer (a plan
// question, a permission prompt): the content, padded, on glass in a rounded rectangle, with the
// composer's light blue highlight while files are dragged over it, and a ring in the accent colour
// while the keyboard's focus is inside the card.
Item {
    id: root

    default property alias content: holder.data
    property bool isDropTargeted: false
    property bool holdsFocus: false

    implicitWidth: holder.childrenRect.width + 32
    implicitHeight: holder.childrenRect.height + 28

    GlassSurface {
        anchors.fill: parent
        radius: 24
        floating: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        visible: root.isDropTargeted
        color: Qt.rgba(0.42, 0.72, 1.0, 0.14)
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        border.width: root.isDropTargeted ? 1.4 : 1
        border.color: root.isDropTargeted ? Qt.rgba(0.42, 0.72, 1.0, 0.65) : Qt.rgba(Theme.secondaryText.r,
            Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
    }
    Rectangle {
        objectName: "promptCardFocusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: 27
        visible: root.holdsFocus
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
    }
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
    }
}
