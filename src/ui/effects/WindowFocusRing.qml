import QtQuick
import Corvane.Ui.Effects

// The ring around the control that the keyboard focus moved to (Tab, Shift+Tab), over the whole
// window and above its popups; the control is scrolled into view as it takes the focus.
WindowKeyboardFocus {
    id: root

    objectName: "keyboardFocusRing"
    z: 1000010

    Rectangle {
        objectName: "keyboardFocusRingFrame"
        visible: root.showsRing
        x: root.ringRect.x - 3
        y: root.ringRect.y - 3
        width: root.ringRect.width + 6
        height: root.ringRect.height + 6
        radius: 7
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
        antialiasing: true
    }
}
