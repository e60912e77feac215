import QtQuick
import Corvane.Ui.Effects

// The round button above the composer that brings the newest message into view; it shows while
// that message is out of view.
ScaleOnPressButton {
    id: root

    property bool shown: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    pressedScale: 0.9
    pressedOpacity: 1.0
    duration: 0.2
    width: 36
    height: 36
    visible: entrance.progress > 0
    enabled: shown
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Scroll to latest")
    Accessible.description: qsTr("Scrolls to the newest message")

    // 0 hidden, 1 shown: it comes and goes 6 px lower, at 0.88 of its size and faded out.
    QtObject {
        id: entrance

        property real progress: root.shown ? 1 : 0

        Behavior on progress {
            NumberAnimation { duration: root.reduceMotion ? 0 : 350; easing.type: Easing.OutBack }
        }
    }

    transform: [
        Translate {
            y: 6 * (1 - entrance.progress)
        },
        Scale {
            origin.x: 18
            origin.y: 18
            xScale: 0.88 + 0.12 * entrance.progress
            yScale: 0.88 + 0.12 * entrance.progress
        }
    ]

    contentItem: Item {
        opacity: Math.min(1, entrance.progress)

        GlassSurface {
            anchors.fill: parent
            radius: 18
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
        }
        Text {
            anchors.centerIn: parent
            text: "↓"
            color: Theme.primaryText
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
