import QtQuick
import Corvane.Ui.Effects

// A titled group of the settings screen: the title above a rounded column of rows.
Column {
    id: root

    property string title
    default property alias rows: body.data

    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    PlainText {
        text: root.title
        color: Theme.primaryText
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Item {
        width: root.width
        height: body.implicitHeight

        GlassSurface {
            anchors.fill: parent
            radius: 16
        }
        Column {
            id: body

            width: parent.width
            spacing: 0
        }
    }
}
