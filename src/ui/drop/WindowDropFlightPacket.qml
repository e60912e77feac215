import QtQuick
import Corvane.Ui.Drop

// The tile with a paperclip that flies in an arc from where files were dropped to the composer,
// shrinking and fading on arrival (0.42 s). Under reduced motion it only fades in at the composer.
// The flight ends 0.5 s after the tile appears; a tile removed earlier ends its flight at once
// (the model ignores that when another flight has replaced it).
Item {
    id: root

    required property WindowFileDropModel model
    required property string flightID
    property point from
    property point to
    property bool reduceMotion: false
    property color lightBlue
    property color deepBlue

    property real progress: 0
    property real tileScale: 0.72
    property real tileOpacity: 0
    readonly property point position: root.reduceMotion ? root.to : root.model.flightPosition(root.from, root.to, root.progress)

    enabled: false
    Accessible.ignored: true

    Item {
        id: tile

        width: 38
        height: 38
        x: root.position.x - width / 2
        y: root.position.y - height / 2
        scale: root.reduceMotion ? 1 : root.tileScale
        opacity: root.tileOpacity

        Rectangle {
            anchors.centerIn: parent
            width: parent.width + 14
            height: parent.height + 14
            radius: 18
            color: Qt.rgba(root.deepBlue.r, root.deepBlue.g, root.deepBlue.b, 0.28)
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: root.lightBlue }
                GradientStop { position: 1; color: root.deepBlue }
            }
        }
        Image {
            anchors.centerIn: parent
            width: 18
            height: 18
            sourceSize.width: 36
            sourceSize.height: 36
            source: "Paperclip.svg"
        }
    }

    ParallelAnimation {
        id: flight

        NumberAnimation { target: root; property: "progress"; to: 1; duration: 420; easing.type: Easing.OutBack; easing.overshoot: 0.8 }
        SequentialAnimation {
            NumberAnimation { target: root; property: "tileScale"; to: 1; duration: 100; easing.type: Easing.OutBack }
            NumberAnimation { target: root; property: "tileScale"; to: 0.34; duration: 320; easing.type: Easing.InOutCubic }
        }
        SequentialAnimation {
            NumberAnimation { target: root; property: "tileOpacity"; to: 1; duration: 50 }
            PauseAnimation { duration: 250 }
            NumberAnimation { target: root; property: "tileOpacity"; to: 0; duration: 120 }
        }
    }

    NumberAnimation {
        id: fadeIn

        target: root
        property: "tileOpacity"
        to: 1
        duration: 140
        easing.type: Easing.OutCubic
    }

    Component.onCompleted: {
        if (root.reduceMotion)
            fadeIn.start();
        else
            flight.start();
        root.model.flightShown(root.flightID);
    }
    Component.onDestruction: root.model.finishFlight(root.flightID)
}
