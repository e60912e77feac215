import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// A status label ("Thinking…") in the body font, medium weight and the secondary colour, with a
// looping shimmer over its glyphs while motion is allowed; with reduced motion it is plain text.
Item {
    id: root

    required property string text
    readonly property bool shimmers: !MotionPreferences.reduceMotion

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    PlainText {
        id: label

        objectName: "thinkingLabel"
        text: root.text
        font.pixelSize: TimelineStyle.bodySize
        font.weight: Font.Medium
        color: Theme.secondaryText
    }
    ShimmerLoop {
        objectName: "thinkingShimmer"
        anchors.fill: label
        target: label
        active: root.shimmers
    }
}
