import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The frame the run cards share: a glass surface in a rounded rectangle of radius 22 with a fine
// edge and a soft shadow; what it holds sits 16 in from every edge.
Item {
    id: root

    default property alias content: inner.data

    SoftShadow {
        anchors.fill: parent
        radius: 22
        blur: 28
        offsetY: 14
        strength: 0.18
    }
    // Without a blur of what lies behind, any glass would let the page's text show through: the
    // window's own colour backs it, opaque.
    Rectangle {
        objectName: "runCardBase"
        anchors.fill: parent
        radius: 22
        color: Theme.windowBackground
    }
    GlassSurface {
        anchors.fill: parent
        radius: 22
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(Theme.secondaryText, 0.18)
    }
    Item {
        id: inner

        anchors.fill: parent
        anchors.margins: 16
    }
}
