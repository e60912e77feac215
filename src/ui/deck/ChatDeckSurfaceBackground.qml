import QtQuick

// The dark tile of a deck card: a vertical grey gradient (lighter when selected) inside a
// one-point rim that is brightest at the top (more so on hover) and fades towards the bottom.
Item {
    id: root

    required property real cornerRadius
    required property bool isSelected
    required property bool isHovering

    // The rim: the outer shape's gradient shows through the one-point ring the surface leaves.
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, root.isHovering ? 0.26 : 0.16) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.04) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(0, root.cornerRadius - 1)
        gradient: Gradient {
            GradientStop { position: 0; color: root.isSelected ? Qt.rgba(0.155, 0.155, 0.155, 1) : Qt.rgba(0.115, 0.115, 0.115, 1) }
            GradientStop { position: 1; color: root.isSelected ? Qt.rgba(0.085, 0.085, 0.085, 1) : Qt.rgba(0.058, 0.058, 0.058, 1) }
        }
    }
}
