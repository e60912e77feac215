import QtQuick
import Corvane.Ui.Usage

// A provider's mark, sized to sit on a ring's line where the arc starts.
Item {
    id: root

    required property string provider
    property real size: 8.5

    width: size
    height: size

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
        opacity: 0.82
    }
}
