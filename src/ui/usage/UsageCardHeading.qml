import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects

// A card's heading: its title and, at the trailing end, an optional figure.
RowLayout {
    id: root

    property string title
    property string trailing

    spacing: 8
    Accessible.role: Accessible.Heading
    Accessible.name: root.trailing.length > 0 ? root.title + ", " + root.trailing : root.title

    PlainText {
        objectName: "cardTitle"
        text: root.title
        color: Theme.primaryText
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    Item {
        Layout.fillWidth: true
    }
    PlainText {
        objectName: "cardTrailing"
        visible: root.trailing.length > 0
        text: root.trailing
        color: Theme.secondaryText
        font.pixelSize: 12
    }
}
