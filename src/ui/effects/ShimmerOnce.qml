import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// One white sheen sweeping across `target` when it is shown: a band that slides from −300 to +300
// points over 1 s, seen only where the target is opaque. Lay it over the target (same geometry).
// Nothing under reduced motion.
Item {
    id: root

    required property Item target
    property bool isShimmering: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    enabled: false
    visible: !reduceMotion && !RenderCapabilities.usesPlainEffects
    Accessible.ignored: true

    Item {
        id: band

        anchors.fill: parent
        visible: false

        LinearGradient {
            width: parent.width
            height: parent.height
            x: root.isShimmering ? 300 : -300
            scale: 1.2
            start: Qt.point(0, 0)
            end: Qt.point(width, 0)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.01) }
                GradientStop { position: 0.25; color: Qt.rgba(1, 1, 1, 0.8) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 1.0) }
                GradientStop { position: 0.75; color: Qt.rgba(1, 1, 1, 0.8) }
                GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0.01) }
            }

            Behavior on x {
                enabled: root.isShimmering
                NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad }
            }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: band
        maskSource: root.target
    }

    Component.onCompleted: {
        if (!reduceMotion)
            isShimmering = true;
    }
}
