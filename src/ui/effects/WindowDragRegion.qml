import QtQuick
import Corvane.Ui.Effects

// A transparent area from which the user moves the window: a press hands the move to the window
// manager. Does nothing in full screen.
MouseArea {
    id: root

    acceptedButtons: Qt.LeftButton
    Accessible.ignored: true

    onPressed: mouse => {
        const window = root.Window.window;
        if (window && window.visibility !== Window.FullScreen)
            window.startSystemMove();
        mouse.accepted = true;
    }
}
