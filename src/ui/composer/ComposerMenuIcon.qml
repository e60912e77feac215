import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// The round icon of a composer menu row: a picture clipped to a circle (with a ring when the row
// is the current choice, faded when it is disabled), or, without a picture, a mark (text, or a
// white picture in the text's colour) on a faint disc.
Item {
    id: root

    property url imageSource
    property string mark
    // A picture for the mark (white on transparent), for a symbol no font may hold.
    property url markSource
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
        PlainText {
            id: markText
            anchors.centerIn: parent
            visible: String(root.markSource).length === 0
            text: root.mark
            font.pixelSize: 15
            font.weight: Font.Medium
            color: root.isSelected ? (root.hasTint ? root.tint : Theme.accent)
                : (root.hasTint ? root.tint : (root.isDisabled ? Theme.secondaryText : Theme.primaryText))
        }
        // A mark drawn from a white picture in the text's colour.
        Image {
            id: markPicture
            anchors.centerIn: parent
            width: 17
            height: 17
            source: root.markSource
            sourceSize.width: 34
            sourceSize.height: 34
            visible: false
        }
        ColorOverlay {
            objectName: "composerMenuMarkPicture"
            anchors.fill: markPicture
            source: markPicture
            color: markText.color
            visible: String(root.markSource).length > 0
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
