pragma ComponentBehavior: Bound

import QtQuick

// The composer's caret: a white bar 1.5 points wide with a soft white halo over a vertical glow in
// blue, indigo, purple and cyan (bottom to top), blinking at the desktop's rate (and steady once
// the window has gone without a key or click for a while). The reduced form
// has a tighter halo and no coloured glow.
Item {
    id: root

    required property TextEdit textArea
    // The desktop's caret blink period in ms; 0 or less: no blinking.
    property int cursorFlashTime: 1000
    property bool reduced: false

    width: 1.5
    visible: textArea.activeFocus && textArea.selectionStart === textArea.selectionEnd

    Timer {
        id: blink
        objectName: "composerCaretBlink"
        property bool shown: true
        interval: Math.max(1, root.cursorFlashTime / 2)
        running: root.visible && root.cursorFlashTime > 0
        repeat: true
        onTriggered: shown = !shown
        onRunningChanged: shown = true
    }
    Connections {
        target: root.textArea
        function onCursorPositionChanged() {
            blink.shown = true;
            blink.restart();
        }
    }

    Item {
        objectName: "composerCaretShape"
        anchors.fill: parent
        visible: blink.shown

        // The glow, cyan at the top to blue at the bottom, each colour bleeding past the bar.
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: parent.height + 4
            visible: !root.reduced
            Repeater {
                model: ["#64d2ff", "#bf5af2", "#5e5ce6", "#0a84ff"]
                Rectangle {
                    required property string modelData
                    width: 9
                    height: (root.height + 4) / 4
                    radius: 4.5
                    color: modelData
                    opacity: 0.4
                }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: root.reduced ? 3.5 : 6
            height: parent.height + (root.reduced ? 2 : 4)
            radius: width / 2
            color: Qt.rgba(1, 1, 1, root.reduced ? 0.28 : 0.18)
        }
        Rectangle {
            anchors.fill: parent
            radius: 0.75
            color: "white"
        }
    }
}
