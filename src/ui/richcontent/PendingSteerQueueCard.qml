pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.RichContent

// The steer messages queued while a run was busy, one glass row each, oldest first: steer with it
// now, remove it, edit it in the composer, or switch queueing on or off. Every action names the
// instruction by its id.
Column {
    id: root

    required property PendingSteerQueueModel instructions
    property bool queueingEnabled: true
    signal steerNowRequested(string instructionId)
    signal editRequested(string instructionId)
    signal removeRequested(string instructionId)
    signal toggleQueueingRequested

    spacing: 8

    Repeater {
        model: root.instructions

        PendingSteerQueueRow {
            width: root.width
            queueingEnabled: root.queueingEnabled
            onSteerNowRequested: root.steerNowRequested(instructionId)
            onEditRequested: root.editRequested(instructionId)
            onRemoveRequested: root.removeRequested(instructionId)
            onToggleQueueingRequested: root.toggleQueueingRequested()
        }
    }
}
