pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Deck

// The providers a chat used as overlapping black discs with their glyphs, later ones on top. One
// element for assistive technology ("Models used: Claude, Codex").
Row {
    id: root

    required property list<string> providers // raw names, each once
    required property string label
    required property real iconDiameter
    required property real glyphSize

    spacing: -0.3 * root.iconDiameter
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label

    Repeater {
        model: root.providers

        Rectangle {
            required property string modelData
            required property int index

            z: index
            width: root.iconDiameter
            height: root.iconDiameter
            radius: width / 2
            color: "black"
            border.width: 0.75
            border.color: Qt.rgba(1, 1, 1, 0.12)
            Accessible.ignored: true

            ChatDeckIcon {
                anchors.centerIn: parent
                width: root.glyphSize
                height: root.glyphSize
                source: ChatDeckViews.providerGlyph(parent.modelData)
                color: Qt.rgba(1, 1, 1, 0.62)
            }
        }
    }
}
