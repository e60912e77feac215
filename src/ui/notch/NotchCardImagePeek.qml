pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// A card's latest pictures fanned out at its foot: the newest in front in the middle, earlier ones
// alternating left and right, further out, lower and more turned; those that failed to load go to
// the rear. Each picture reports its tint (or its failure) once it loaded. Takes no clicks and is
// hidden from assistive technology.
Item {
    id: root

    required property list<string> paths
    property list<string> unavailable: []

    signal imageLoaded(string path, var tint)

    implicitHeight: 102
    enabled: false
    Accessible.ignored: true

    // The places in the fan: those that failed first.
    readonly property list<string> order: NotchViews.orderedPeekPaths(root.paths, root.unavailable)

    Repeater {
        model: root.paths

        NotchPeekSlotItem {
            id: slot

            required property string modelData
            required property int index
            readonly property var placement: NotchViews.fanPlacement(root.order.indexOf(slot.modelData),
                root.paths.length)

            x: (root.width - width) / 2 + slot.placement.x
            y: 14 + slot.placement.y
            z: slot.placement.z
            width: 72
            height: 60
            rotation: slot.placement.rotation
            thumbnailLoader.path: slot.modelData
            thumbnailLoader.pixelSize: 72

            Connections {
                target: slot.thumbnailLoader

                function onLoadFinished(loaded, tint) {
                    if (!loaded && !root.unavailable.includes(slot.modelData))
                        root.unavailable = [...root.unavailable, slot.modelData];
                    root.imageLoaded(slot.modelData, tint);
                }
            }
            ChatDeckCardImageThumbnail {
                anchors.fill: parent
                path: slot.modelData
            }
        }
    }
}
