pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Drop

// What a window shows while files are dragged over it: a glow over the whole window that follows
// the pointer, the "Drop to attach" pill above the composer, and, after a drop, a tile flying from
// the drop point to the composer. Laid over the window's content; takes no input. Everything it
// shows comes from the window's drop model; it only ends finished flights.
Item {
    id: root

    required property WindowFileDropModel model
    property bool reduceMotion: MotionPreferences.reduceMotion

    // The scene position of this item's top left: drop points are scene points.
    property point origin: Qt.point(0, 0)
    property real intensity: 0
    property point glowFocus: Qt.point(width / 2, height / 2)
    property real elapsed: 0
    property point pillCentre: Qt.point(width / 2, height * 0.78)

    readonly property color lightBlue: Qt.rgba(0.42, 0.72, 1.0, 1)
    readonly property color deepBlue: Qt.rgba(0.16, 0.45, 1.0, 1)

    function refresh() {
        const scenePoint = root.mapToItem(null, 0, 0);
        root.origin = Qt.point(scenePoint.x, scenePoint.y);
        const size = Qt.size(root.width, root.height);
        root.intensity = root.model.glowIntensity();
        root.glowFocus = root.model.glowFocus(root.origin, size);
        root.elapsed = root.model.glowElapsed();
        root.pillCentre = root.model.pillCentre(root.origin, size);
    }

    enabled: false

    // Redraws the glow while it is shown.
    FrameAnimation {
        running: root.model.isAuraVisible && root.visible
        onTriggered: root.refresh()
    }

    Connections {
        target: root.model
        function onIsTargetedChanged() {
            root.refresh();
        }
        function onIsAuraVisibleChanged() {
            root.refresh();
        }
    }

    Item {
        id: glow

        objectName: "windowDropGlow"
        anchors.fill: parent
        visible: root.model.isAuraVisible
        Accessible.ignored: true

        ShaderEffect {
            anchors.fill: parent
            visible: !RenderCapabilities.usesPlainEffects

            property size areaSize: Qt.size(width, height)
            property point focusPoint: root.glowFocus
            property real elapsed: root.elapsed
            property real edgeWidth: 24
            property real intensity: root.intensity
            property real motion: root.reduceMotion ? 0 : 1
            property color lightBlue: root.lightBlue
            property color deepBlue: root.deepBlue

            fragmentShader: "qrc:/Corvane/Ui/Drop/shaders/window_drop_aura.frag.qsb"
        }

        // Where shaders cannot run: a plain edge light and a soft spot at the focus.
        Item {
            anchors.fill: parent
            visible: RenderCapabilities.usesPlainEffects
            opacity: root.intensity

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 3
                border.color: Qt.rgba(root.lightBlue.r, root.lightBlue.g, root.lightBlue.b, 0.6)
            }
            Rectangle {
                width: 320
                height: 320
                radius: 160
                x: root.glowFocus.x - width / 2
                y: root.glowFocus.y - height / 2
                color: Qt.rgba(root.deepBlue.r, root.deepBlue.g, root.deepBlue.b, 0.18)
            }
        }
    }

    WindowDropAuraPill {
        objectName: "windowDropPill"
        x: root.pillCentre.x - width / 2
        y: root.pillCentre.y - height / 2
        shown: root.model.isTargeted
        reduceMotion: root.reduceMotion
        lightBlue: root.lightBlue
        deepBlue: root.deepBlue
    }

    // One packet per flight: a new flight replaces the packet of the one before.
    Repeater {
        model: root.model.hasFlight && root.model.hasLandingFrame() ? [root.model.flightID] : []

        WindowDropFlightPacket {
            required property string modelData

            objectName: "windowDropFlightPacket"
            flightID: modelData
            model: root.model
            from: Qt.point(root.model.flightOrigin.x - root.origin.x, root.model.flightOrigin.y - root.origin.y)
            to: root.model.landingCentre(root.origin, Qt.size(root.width, root.height))
            reduceMotion: root.reduceMotion
            lightBlue: root.lightBlue
            deepBlue: root.deepBlue
        }
    }
}
