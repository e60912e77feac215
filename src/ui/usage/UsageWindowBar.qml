import QtQuick
import Corvane.Ui.Usage

// A thin bar of a window's remaining share: a faint track and a gradient fill.
Item {
    id: root

    property real fraction: 0
    required property usageRingPalette ringPalette

    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(root.ringPalette.solid.r, root.ringPalette.solid.g, root.ringPalette.solid.b, 0.26)
    }
    Rectangle {
        objectName: "usageBarFill"
        height: parent.height
        width: UsageViews.barFillWidth(root.width, root.fraction)
        visible: width > 0
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.ringPalette.start }
            GradientStop { position: 1; color: root.ringPalette.end }
        }
    }
}
