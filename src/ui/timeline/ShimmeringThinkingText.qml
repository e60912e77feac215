import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A live run's activity word ("Reading") with a light band sweeping over it. The band is a brighter
// copy of the text in a moving clip, so it needs no shader; with reduced motion or plain effects the
// word stands still.
Item {
    id: root

    required property string text
    readonly property bool shimmers: !MotionPreferences.reduceMotion && !RenderCapabilities.usesPlainEffects

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    PlainText {
        id: base

        text: root.text
        font.pixelSize: TimelineStyle.bodySize
        font.weight: Font.Medium
        color: Theme.secondaryText
    }
    Item {
        id: band

        width: 28
        height: root.height
        clip: true
        visible: root.shimmers

        PlainText {
            x: -band.x
            text: root.text
            font: base.font
            color: Theme.primaryText
        }
        NumberAnimation on x {
            running: root.shimmers && root.visible
            from: -band.width
            to: root.width
            duration: 1400
            loops: Animation.Infinite
        }
    }
}
