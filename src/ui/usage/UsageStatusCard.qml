import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects

// A card with nothing to show yet: its heading and one sentence.
UsageCard {
    id: root

    property string title
    property string message
    property real minHeight: 220

    minimumContentHeight: root.minHeight - 36
    accessibleName: root.title
    spacing: 8

    UsageCardHeading {
        Layout.fillWidth: true
        title: root.title
    }
    PlainText {
        objectName: "statusMessage"
        Layout.fillWidth: true
        text: root.message
        color: Theme.secondaryText
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
