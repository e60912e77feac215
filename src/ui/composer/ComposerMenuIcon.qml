import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// The round icon of a composer menu row: a picture clipped to a circle (with a ring when the row
// is the current choice, faded when it is disabled), or, without a picture, a mark on a faint disc.
Item {
    id: root

    property url imageSource
    property string mark
    property bool isDisabled: false
    property bool isSelected: false
    property bool isHovering: false
    property color tint: "transparent"
    readonly property bool hasTint: tint.a > 0

    implicitWidth: 42
    implicitHeight: 42
    Accessible.ignored: true

    Item {
        anchors.centerIn: parent
        width: 34
        height: 34
        visible: String(root.imageSource).length === 0
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(1, 1, 1, root.isHovering && !root.isDisabled ? 0.12 : 0.075)
        }
        Text {
            anchors.centerIn: parent
            text: root.mark
            font.pixelSize: 15
            font.weight: Font.Medium
            color: root.isSelected ? (root.hasTint ? root.tint : Theme.accent)
                : (root.hasTint ? root.tint : (root.isDisabled ? Theme.secondaryText : Theme.primaryText))
        }
    }
    Item {
        anchors.fill: parent
        visible: String(root.imageSource).length > 0
        opacity: root.isDisabled ? 0.48 : 1
        Image {
            id: picture
            anchors.fill: parent
            source: root.imageSource
            sourceSize.width: 84
            sourceSize.height: 84
            fillMode: Image.PreserveAspectFit
            visible: false
        }
        Rectangle {
            id: circle
            anchors.fill: parent
            radius: width / 2
            visible: false
        }
        OpacityMask {
            id: clipped
            anchors.fill: parent
            source: picture
            maskSource: circle
            visible: false
        }
        Desaturate {
            anchors.fill: parent
            source: clipped
            desaturation: root.isDisabled ? 0.82 : 0
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: width / 2
            visible: root.isSelected
            color: "transparent"
            border.width: 2
            border.color: root.hasTint ? root.tint : Theme.accent
            opacity: 0.9
        }
    }
}
