import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// The changes card's action: "Redoing…" or "Undoing…" while the window carries one out, a Redo or
// Undo button when the run's changes allow it, "Undid" once undone, or nothing.
Item {
    id: root

    required property int control

    signal actionRequested(string action)

    readonly property bool isBusy: root.control === RunChangesCardModel.Redoing
        || root.control === RunChangesCardModel.Undoing
    readonly property bool isButton: root.control === RunChangesCardModel.Redo
        || root.control === RunChangesCardModel.Undo

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    visible: root.control !== RunChangesCardModel.None

    Row {
        id: row

        spacing: 6

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: root.isBusy
            running: visible
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            visible: !root.isBusy
            name: root.control === RunChangesCardModel.Redo ? "arrow.uturn.forward"
                : root.control === RunChangesCardModel.Undo ? "arrow.uturn.backward" : "checkmark"
            color: Theme.secondaryText
        }
        Text {
            objectName: "actionLabel"
            text: root.control === RunChangesCardModel.Redoing ? qsTr("Redoing…")
                : root.control === RunChangesCardModel.Undoing ? qsTr("Undoing…")
                : root.control === RunChangesCardModel.Redo ? qsTr("Redo")
                : root.control === RunChangesCardModel.Undo ? qsTr("Undo") : qsTr("Undid")
            font.pixelSize: TimelineStyle.captionSize
            font.weight: Font.Medium
            color: Theme.secondaryText
        }
    }
    TapHandler {
        enabled: root.isButton
        cursorShape: Qt.PointingHandCursor
        onTapped: root.actionRequested(root.control === RunChangesCardModel.Redo ? "redo" : "undo")
    }
    Accessible.role: root.isButton ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.control === RunChangesCardModel.Redo ? qsTr("Redo") : root.control
        === RunChangesCardModel.Undo ? qsTr("Undo") : ""
    Accessible.onPressAction: if (root.isButton)
        root.actionRequested(root.control === RunChangesCardModel.Redo ? "redo" : "undo")
}
