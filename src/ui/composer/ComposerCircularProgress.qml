import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// A 16-point progress ring: a faint full circle and, over it, an arc from the top for the share
// of `completed` in `total`.
Item {
    id: root

    property int completed: 0
    property int total: 0
    property color color: Theme.accent
    readonly property real fraction: ComposerControls.progressFraction(completed, total)
    property real shownFraction: fraction

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    Behavior on shownFraction {
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }
    onShownFractionChanged: ring.requestPaint()
    onColorChanged: ring.requestPaint()

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d");
            context.reset();
            context.lineWidth = 2;
            context.strokeStyle = Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22);
            context.lineCap = "butt";
            context.beginPath();
            context.arc(width / 2, height / 2, width / 2 - 1, 0, 2 * Math.PI);
            context.stroke();
            if (root.shownFraction <= 0)
                return;
            context.strokeStyle = root.color;
            context.lineCap = "round";
            context.beginPath();
            context.arc(width / 2, height / 2, width / 2 - 1, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * root.shownFraction);
            context.stroke();
        }
    }
}
