import QtQuick
import Corvane.Ui.Effects

// The shared glass panel: a translucent fill with a fine edge and a sheen along its top, in a
// rounded shape (a capsule when the radius is half the height). The more opaque mode tints it
// with the window background; reduced transparency gives an opaque fill instead of glass. A
// floating surface (a popover, a panel over the conversation) stands on an opaque base: nothing
// blurs what lies behind it here, so its rows would otherwise be read through the text below.
Item {
    id: root

    property real radius: 0
    property bool moreOpaque: false
    property bool reduceTransparency: false
    property bool floating: false

    Rectangle {
        objectName: "glassSurfaceBase"
        anchors.fill: parent
        radius: root.radius
        visible: root.floating && !root.reduceTransparency
        color: Theme.windowBackground
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.reduceTransparency ? Theme.windowBackground : Theme.glassFill
        border.width: root.reduceTransparency ? 0 : 1
        border.color: Theme.glassStroke
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: root.moreOpaque && !root.reduceTransparency
        color: Qt.rgba(Theme.windowBackground.r, Theme.windowBackground.g, Theme.windowBackground.b, 0.65)
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(0, root.radius - 1)
        visible: !root.reduceTransparency
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.glassSheen }
            GradientStop { position: 0.35; color: "transparent" }
        }
    }
}
