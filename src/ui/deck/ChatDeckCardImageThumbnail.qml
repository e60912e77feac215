import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// One picture of a card's image peek: the preview decoded at the thumbnail's pixel size, cropped
// to fill a rounded tile with a thin light border; a faint placeholder until it is there (or when
// it cannot be read). Leaving the view drops a load in flight.
Item {
    id: root

    required property string path

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.08)
        visible: picture.status !== Image.Ready
    }
    Image {
        id: picture

        anchors.fill: parent
        source: ChatDeckViews.previewSource(root.path, root.width, root.height, Screen.devicePixelRatio)
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        smooth: true
        visible: status === Image.Ready
        layer.enabled: visible && !RenderCapabilities.usesPlainEffects
        // qmllint disable unqualified
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: picture.width
                height: picture.height
                radius: 8
            }
        }
        // qmllint enable unqualified
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)
    }
}
