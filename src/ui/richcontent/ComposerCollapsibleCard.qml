import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// The frame the cards above the composer share: a glass capsule hugging its header while collapsed,
// a rounded card as wide as it is offered while expanded, with the list (the card's content) below
// the header. The header shows a progress ring, a text and a chevron, and toggles `isCollapsed`.
Item {
    id: root

    default property alias list: listHolder.data
    property bool isCollapsed: true
    property int completed: 0
    property int total: 0
    property string headerText
    property string headerAccessibleName: root.headerText
    property string expandHint
    property string collapseHint
    property real listTopInset: 12
    // The width the caller offers while expanded.
    property real availableWidth: 600

    implicitWidth: root.isCollapsed ? header.implicitWidth + 28 : root.availableWidth
    implicitHeight: Math.max(44, column.implicitHeight + 24)

    // Over the conversation's end: its glass stands on an opaque base.
    GlassSurface {
        anchors.fill: parent
        radius: root.isCollapsed ? height / 2 : 18
        floating: true
    }
    Rectangle {
        anchors.fill: parent
        radius: root.isCollapsed ? height / 2 : 18
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.18)
    }

    Column {
        id: column

        x: 14
        y: 12
        width: root.width - 28
        spacing: 0

        T.AbstractButton {
            id: header

            objectName: "cardHeader"
            width: root.isCollapsed ? implicitWidth : column.width
            implicitWidth: headerRow.implicitWidth
            implicitHeight: Math.max(20, headerRow.implicitHeight)
            Accessible.name: root.headerAccessibleName
            Accessible.description: root.isCollapsed ? root.expandHint : root.collapseHint
            onClicked: root.isCollapsed = !root.isCollapsed

            Item {
                anchors.fill: parent

                Row {
                    id: headerRow

                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    ComposerCardProgressRing {
                        anchors.verticalCenter: parent.verticalCenter
                        completed: root.completed
                        total: root.total
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.headerText
                        color: Theme.secondaryText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    Item {
                        width: 20
                        height: 20
                        visible: root.isCollapsed
                        Symbol {
                            anchors.centerIn: parent
                            name: "chevron.down"
                            color: Theme.tertiaryText
                            width: 11
                            height: 11
                        }
                    }
                }
                Item {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    visible: !root.isCollapsed
                    Symbol {
                        anchors.centerIn: parent
                        name: "chevron.up"
                        color: Theme.tertiaryText
                        width: 11
                        height: 11
                    }
                }
            }
        }

        Item {
            width: column.width
            height: root.isCollapsed ? 0 : root.listTopInset
        }
        Column {
            id: listHolder

            objectName: "cardList"
            visible: !root.isCollapsed
            width: column.width
        }
    }
}
