import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// A symbol, a title and a line of description, centred: what the diff panel shows instead of files.
Column {
    id: root

    required property string symbol
    required property string title
    required property string description

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + description

    GitSymbol {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 34
        height: 34
        name: root.symbol
        color: Theme.secondaryText
    }
    PlainText {
        objectName: "emptyStateTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        color: Theme.primaryText
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    PlainText {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 260)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.description
        color: Theme.secondaryText
        font.pixelSize: 12
    }
}
