import QtQuick
import Corvane.Ui.Effects

// A 16-point ring: a faint full circle and, over it, an arc from the top for `completed` of `total`
// (none when total is 0).
Item {
    id: root

    property int completed: 0
    property int total: 0
    property color color: Theme.systemBlue
    readonly property real fraction: root.total > 0 ? Math.min(1, Math.max(0, root.completed / root.total)) : 0

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    onFractionChanged: ring.requestPaint()
    onColorChanged: ring.requestPaint()

    Canvas {
        id: ring

        anchors.fill: parent
        onPaint: {
            const context = getContext("2d");
            context.reset();
            context.lineWidth = 2;
            context.strokeStyle = Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22);
            context.beginPath();
            context.arc(width / 2, height / 2, width / 2 - 1, 0, 2 * Math.PI);
            context.stroke();
            if (root.fraction <= 0)
                return;
            context.strokeStyle = root.color;
            context.lineCap = "round";
            context.beginPath();
            context.arc(width / 2, height / 2, width / 2 - 1, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * root.fraction);
            context.stroke();
        }
    }
}
