pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Accounts

// The column of update cards in the window's top-trailing corner; it starts the service's check
// loop when it is first shown (later showings start nothing more).
Column {
    id: root

    required property CLIToolUpdateViewModel updates

    spacing: 10
    Component.onCompleted: root.updates.start()

    Repeater {
        model: root.updates
        delegate: CLIToolUpdateCard {
            updates: root.updates
        }
    }
}
