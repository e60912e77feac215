import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// One animated usage ring: the track, the arc of the remaining share and the provider's glyph at
// twelve o'clock. While loading (no fraction) only the track and the glyph show.
Item {
    id: root

    // "" for no glyph.
    property string provider
    property bool hasFraction: false
    property real fraction: 0
    required property usageRingPalette ringPalette
    property real lineWidth: 8.5
    property real entranceDelay: 0
    // Whether the ring is on screen: it sweeps in each time it is shown.
    property bool shown: true
    // The share drawn now; animated towards the fraction.
    property real displayed: 0

    visible: shown
    onShownChanged: shown ? sweep.appear() : sweep.disappear()
    Component.onCompleted: if (shown) sweep.appear()
    Component.onDestruction: sweep.disappear()

    UsageRingSweep {
        id: sweep
        hasFraction: root.hasFraction
        fraction: root.fraction
        reduceMotion: MotionPreferences.reduceMotion
        entranceDelay: root.entranceDelay
        onJump: value => {
            motion.stop();
            root.displayed = value;
        }
        onSweep: (value, msecs) => {
            motion.stop();
            motion.to = value;
            motion.duration = msecs;
            motion.start();
        }
    }
    NumberAnimation {
        id: motion
        target: root
        property: "displayed"
        easing.type: Easing.OutCubic
    }

    // The track: a border is drawn inside the item, so it is the circle stroked inset by half the
    // line width.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: root.lineWidth
        border.color: Qt.rgba(root.ringPalette.solid.r, root.ringPalette.solid.g, root.ringPalette.solid.b, 0.26)
    }
    UsageRingArc {
        anchors.fill: parent
        progress: root.displayed
        startColor: root.ringPalette.start
        endColor: root.ringPalette.end
        lineWidth: root.lineWidth
    }
    UsageRingGlyph {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.provider.length > 0
        provider: root.provider
        size: root.lineWidth
    }
}
