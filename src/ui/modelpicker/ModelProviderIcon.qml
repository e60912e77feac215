import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// A provider's mark at `size` points, in the text colour: "claude", "kimi", "kimi-modal" or "codex".
Item {
    id: root

    required property string provider
    property real size: 20
    property color color: Theme.primaryText

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    ProviderGlyphItem {
        anchors.centerIn: parent
        width: root.size * 0.9
        height: width
        provider: root.provider
        color: root.color
    }
}
