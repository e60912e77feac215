import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// A provider's mark centred on a faint disc (or, with a corner radius, a faint tile).
Item {
    id: root

    required property string provider
    property real size: 20
    property real frameSize: 30
    property real cornerRadius: frameSize / 2

    implicitWidth: frameSize
    implicitHeight: frameSize
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.07)
    }
    Image {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        source: UsageViews.glyph(root.provider)
        sourceSize.width: root.size * 2
        sourceSize.height: root.size * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
