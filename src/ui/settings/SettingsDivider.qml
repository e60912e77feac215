import QtQuick
import Corvane.Ui.Effects

// The line between two rows of a settings card, inset from the leading edge.
Item {
    width: parent ? parent.width : 0
    height: 1
    Accessible.ignored: true

    Rectangle {
        x: 14
        width: parent.width - 14
        height: 1
        color: Theme.separator
    }
}
