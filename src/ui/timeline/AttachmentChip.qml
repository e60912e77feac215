import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A file sent with a message, by its name, in a small glass capsule.
Item {
    id: root

    required property string name

    implicitWidth: Math.min(label.implicitWidth + 20, 240)
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: root.name

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }
    PlainText {
        id: label

        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 20)
        text: root.name
        elide: Text.ElideMiddle
        font.pixelSize: TimelineStyle.captionSize
        color: Theme.primaryText
    }
}
