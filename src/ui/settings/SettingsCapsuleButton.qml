import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects

// The action look of the settings rows: a text button on glass in a capsule; the wide variant has
// a little more padding, a destructive one a red label.
T.Button {
    id: root

    property bool wide: false
    property bool destructive: false

    leftPadding: wide ? 14 : 12
    rightPadding: leftPadding
    topPadding: wide ? 7 : 6
    bottomPadding: topPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font.pixelSize: 12
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    contentItem: PlainText {
        text: root.text
        font: root.font
        color: root.destructive ? Theme.destructive : Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        GlassSurface {
            anchors.fill: parent
            radius: height / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.down ? Theme.selectionFill : root.hovered ? Theme.hoverFill : "transparent"
        }
    }
}
