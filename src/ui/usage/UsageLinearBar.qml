import QtQuick
import Corvane.Ui.Effects

// A capsule track with a gradient fill of `progress` of its width (at least 6 when positive).
Item {
    id: root

    property real progress: 0
    property color tint: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.75)
    property color gradientStart: Qt.rgba(tint.r, tint.g, tint.b, 0.72)
    property color gradientEnd: Qt.rgba(tint.r, tint.g, tint.b, 0.88)

    implicitHeight: 9

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)
        border.width: 0.5
        border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.06)
    }
    Rectangle {
        objectName: "barFill"
        height: parent.height
        width: root.progress <= 0 ? 0 : Math.max(6, Math.min(1, root.progress) * root.width)
        visible: width > 0
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.gradientStart }
            GradientStop { position: 0.5; color: root.tint }
            GradientStop { position: 1; color: root.gradientEnd }
        }
    }
}
