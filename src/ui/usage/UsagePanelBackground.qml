import QtQuick
import Corvane.Ui.Effects

// The glass behind a panel of the usage screens, with a fine white outline.
Item {
    id: root

    property real cornerRadius: 22

    Accessible.ignored: true

    GlassSurface {
        anchors.fill: parent
        radius: root.cornerRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
    }
}
