import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects

// "What <provider> said": the provider's own message, folded away until asked for, in a scrolling
// area of at most 120 points.
ColumnLayout {
    id: root

    required property string label
    required property string detail
    property bool expanded: false

    spacing: 6

    AbstractButton {
        objectName: "detailDisclosure"
        Layout.fillWidth: true
        implicitHeight: disclosure.implicitHeight
        PlainText {
            id: disclosure
            text: (root.expanded ? "\u25BE " : "\u25B8 ") + root.label
            color: Theme.secondaryText
            font.pixelSize: 11
        }
        onClicked: root.expanded = !root.expanded
        Accessible.name: root.label
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(120, detailText.implicitHeight)
        visible: root.expanded
        TextEdit {
            id: detailText
            width: parent.width
            textFormat: TextEdit.PlainText
            text: root.detail
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.secondaryText
            font.family: "monospace"
            font.pixelSize: 11
        }
    }
}
