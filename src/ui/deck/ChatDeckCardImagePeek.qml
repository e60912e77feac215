pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Deck

// The latest pictures of a chat, overlapping and slightly turned, hanging from the top of a band
// `visibleHeight` high (they may reach below it). Takes no clicks and is hidden from assistive
// technology.
Item {
    id: root

    required property list<string> paths
    required property real thumbnailWidth
    required property real thumbnailHeight
    required property real visibleHeight

    implicitWidth: row.implicitWidth
    implicitHeight: root.visibleHeight
    enabled: false
    Accessible.ignored: true

    Row {
        id: row

        spacing: -16

        Repeater {
            model: root.paths

            Item {
                id: slot

                required property string modelData
                required property int index

                z: slot.index
                width: root.thumbnailWidth
                height: root.thumbnailHeight
                rotation: ChatDeckViews.thumbnailRotation(slot.index)

                ChatDeckShadow {
                    anchors.fill: parent
                    radius: 8
                    blur: 12
                    offsetY: 3
                    color: Qt.rgba(0, 0, 0, 0.32)
                }
                ChatDeckCardImageThumbnail {
                    anchors.fill: parent
                    path: slot.modelData
                }
            }
        }
    }
}
