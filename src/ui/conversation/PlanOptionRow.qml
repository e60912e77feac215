import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// One option of a plan question: its number, its label, and its description as a tooltip.
Item {
    id: root

    required property int index
    required property var modelData
    required property bool isChosen
    required property bool isHovered

    signal chosen
    signal hoverReported(bool inside)

    objectName: "planOption" + index
    implicitHeight: row.implicitHeight + 12
    Accessible.role: Accessible.RadioButton
    Accessible.name: modelData.label
    Accessible.description: modelData.description ?? ""
    Accessible.checked: isChosen
    Accessible.onPressAction: root.chosen()
    // Reached with Tab through the card (which moves the focus); Space chooses it.
    Keys.onSpacePressed: root.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(1, 1, 1, root.isChosen ? 0.12 : (root.isHovered ? 0.07 : 0))
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, root.isChosen ? 0.24 : 0)
    }

    HoverHandler {
        onHoveredChanged: root.hoverReported(hovered)
    }
    TapHandler {
        onTapped: root.chosen()
    }

    Row {
        id: row

        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20
        spacing: 8

        PlainText {
            text: root.modelData.numberText
            color: Theme.secondaryText
            font.pixelSize: 13
        }
        PlainText {
            width: row.width - x - (info.visible ? info.width + 10 : 0)
            text: root.modelData.label
            color: Theme.primaryText
            font.pixelSize: 14
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        // The description's mark: a symbol of the application, not a character some fonts lack.
        Symbol {
            id: info

            objectName: "planOptionInfo"
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            visible: (root.modelData.description ?? "").length > 0
            name: "info.circle"
            color: Theme.secondaryText

            HoverHandler {
                id: infoHover
            }
            PlainToolTip {
                visible: infoHover.hovered
                text: root.modelData.description ?? ""
            }
        }
    }
}
