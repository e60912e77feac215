pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// Folds its content into a small patch 27 points below its top centre as `progress` goes from 0
// (at rest, unchanged) to 1 (turned back by 58°, shrunk to 6 % by 4 %, blurred and gone). The
// content keeps its layout; only its drawing is transformed.
Item {
    id: root

    default property alias content: holder.data
    property real progress: 0

    GenieFoldGeometry {
        id: fold
        progress: root.progress
    }

    Item {
        id: holder

        anchors.fill: parent
        opacity: fold.opacity
        transform: [
            Rotation {
                origin.x: holder.width / 2
                origin.y: 0
                axis { x: 1; y: 0; z: 0 }
                angle: fold.rotationDegrees
            },
            Scale {
                origin.x: holder.width / 2
                origin.y: fold.originY
                xScale: fold.scaleX
                yScale: fold.scaleY
            }
        ]
        layer.enabled: fold.blurRadius > 0 && !RenderCapabilities.usesPlainEffects
        layer.effect: FastBlur {
            radius: fold.blurRadius * 2
        }
    }
}
