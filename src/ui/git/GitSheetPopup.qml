import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects

// Presents a sheet modally over the window: a new sheet from `sheet` each time it opens, so every
// presentation starts afresh, dropped when it closes. The sheet closes it through its
// dismissRequested signal; Escape closes it too.
Popup {
    id: root

    // A component whose object has a signal dismissRequested.
    property Component sheet

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: 14
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.glassStroke
    }
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    Loader {
        id: loader

        active: root.visible
        sourceComponent: root.sheet
        focus: true
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true

        function onDismissRequested() {
            root.close();
        }
    }
}
