pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// The document's find bar: a search field, how many matches there are and which one is current
// ("2 of 5", "Not found"), previous and next (Return and Shift+Return in the field too), and "Done"
// (or Escape) to close it.
Rectangle {
    id: root

    required property MessageTextFinder finder
    signal closeRequested

    // Puts the caret in the field with its text selected, so typing replaces the last search.
    function focusField() {
        field.forceActiveFocus();
        field.selectAll();
    }

    implicitHeight: 36
    radius: 9
    color: Qt.rgba(0, 0, 0, 0.28)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.18)

    Row {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        TextField {
            id: field

            objectName: "findField"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - count.width - 2 * 26 - done.width - 4 * row.spacing
            height: 26
            placeholderText: qsTr("Find")
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
            color: "white"
            font.pixelSize: 13
            selectByMouse: true
            leftPadding: 8
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.1)
                border.width: 1
                border.color: field.activeFocus ? Qt.rgba(1, 1, 1, 0.45) : Qt.rgba(1, 1, 1, 0.2)
            }
            Accessible.name: qsTr("Find in message")
            onTextChanged: root.finder.query = field.text
            Keys.onReturnPressed: event => (event.modifiers & Qt.ShiftModifier) ? root.finder.previous() : root.finder.next()
            Keys.onEnterPressed: event => (event.modifiers & Qt.ShiftModifier) ? root.finder.previous() : root.finder.next()
            Keys.onEscapePressed: root.closeRequested()
        }
        PlainText {
            id: count

            objectName: "findCount"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(implicitWidth, 64)
            horizontalAlignment: Text.AlignRight
            text: root.finder.countText
            color: Qt.rgba(1, 1, 1, 0.72)
            font.pixelSize: 12
        }
        Repeater {
            model: [{ name: "findPrevious", symbol: "chevron.up", label: qsTr("Previous match") }, { name: "findNext", symbol: "chevron.down", label: qsTr("Next match") }]

            delegate: Button {
                id: step

                required property var modelData
                required property int index

                objectName: step.modelData.name
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                enabled: root.finder.matchCount > 0
                focusPolicy: Qt.NoFocus
                Accessible.name: step.modelData.label
                onClicked: step.index === 0 ? root.finder.previous() : root.finder.next()
                contentItem: Symbol {
                    name: step.modelData.symbol
                    color: Qt.rgba(1, 1, 1, step.enabled ? 0.9 : 0.35)
                    width: 11
                    height: 11
                }
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(1, 1, 1, step.hovered ? 0.16 : 0.08)
                }
            }
        }
        Button {
            id: done

            objectName: "findDone"
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            focusPolicy: Qt.NoFocus
            text: qsTr("Done")
            onClicked: root.closeRequested()
            contentItem: PlainText {
                text: done.text
                color: "white"
                font.pixelSize: 12
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, done.hovered ? 0.16 : 0.08)
            }
        }
    }
}
