import QtQuick
import Corvane.Ui.Effects

// The small glass capsule "Drop to attach" shown above the composer while files are dragged over
// the window. It fades in (and grows from 90 %) when `shown` turns true, and out when it turns
// false; under reduced motion it only fades, over 0.14 s.
Item {
    id: root

    property bool shown: false
    property bool reduceMotion: false
    property color lightBlue
    property color deepBlue

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    width: implicitWidth
    height: implicitHeight
    opacity: root.shown ? 1 : 0
    scale: root.shown || root.reduceMotion ? 1 : 0.9
    visible: opacity > 0

    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Drop to attach files to your message")

    Behavior on opacity {
        NumberAnimation { duration: root.reduceMotion ? 140 : 300; easing.type: Easing.OutCubic }
    }
    Behavior on scale {
        NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
    }

    // The shadow: deep blue, soft, under the capsule.
    Rectangle {
        anchors.centerIn: parent
        width: parent.width + 16
        height: parent.height + 16
        radius: height / 2
        color: Qt.rgba(root.deepBlue.r, root.deepBlue.g, root.deepBlue.b, 0.12)
    }

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
        moreOpaque: true
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(root.lightBlue.r, root.lightBlue.g, root.lightBlue.b, 0.35)
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2193"
            color: Theme.primaryText
            font.pixelSize: 11
            font.bold: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Drop to attach")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
