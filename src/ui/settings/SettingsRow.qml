import QtQuick
import Corvane.Ui.Effects

// One line of a settings card: the title over its one-line explanation on the leading side, the
// control on the trailing side, at least 44 points apart.
Item {
    id: root

    property string title
    property string subtitle
    default property alias trailing: control.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, control.implicitHeight) + 24
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    Column {
        id: texts

        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: control.left
        anchors.rightMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        PlainText {
            width: parent.width
            text: root.title
            color: Theme.primaryText
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        PlainText {
            width: parent.width
            text: root.subtitle
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: control

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
    }
}
