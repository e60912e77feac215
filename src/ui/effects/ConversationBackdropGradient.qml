import QtQuick
import Corvane.Ui.Effects

// The dark gradient laid over the top of the conversation while an answer is on screen: as wide
// as it is offered, `backdropHeight` tall (never less than 1 point).
Item {
    id: root

    property real backdropHeight: 1

    implicitHeight: Math.max(1, backdropHeight)
    Accessible.ignored: true

    Rectangle {
        width: parent.width
        height: Math.max(1, root.backdropHeight)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.88) }
            GradientStop { position: 0.45; color: Qt.rgba(0, 0, 0, 0.82) }
            GradientStop { position: 0.56; color: Qt.rgba(0, 0, 0, 0.56) }
            GradientStop { position: 0.80; color: Qt.rgba(0, 0, 0, 0.18) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
