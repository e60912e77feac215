import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.NewChat

// A picker row's button: its label shrinks to 0.975 and dims to 0.85 while held down, on a short
// critically damped spring, also under reduced motion. The click area is the whole capsule.
T.AbstractButton {
    id: root

    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    scale: root.down ? 0.975 : 1
    opacity: root.down ? 0.85 : 1

    Behavior on scale {
        NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
    }
    Behavior on opacity {
        NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
    }
}
