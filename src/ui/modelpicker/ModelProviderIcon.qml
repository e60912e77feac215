import QtQuick
import Corvane.Ui.Usage

// A provider's mark at `size` points: "claude", "kimi", "kimi-modal" or "codex".
Item {
    id: root

    required property string provider
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.centerIn: parent
        width: UsageViews.glyphSide(root.provider, root.size)
        height: width
        source: UsageViews.glyph(root.provider)
        sourceSize.width: Math.ceil(width * 2)
        sourceSize.height: Math.ceil(height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
