import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A command the agent asks to run: the question, the command in monospace, and while the request
// waits three answers ("Allow once", "Allow and switch to Full Access", "Cancel"); once handled, a
// note instead. The card keeps no state: an answer is reported and the window decides what shows next.
Column {
    id: root

    required property permissionRequest request
    property color textColor: Theme.primaryText
    property color secondaryColor: TimelineStyle.faded(Theme.secondaryText, 0.82)

    // `decision` is a PermissionDecision value (Qt 6.4 takes no enumeration as a signal's
    // parameter type in QML).
    signal answered(string requestId, int decision)

    spacing: 10

    Text {
        width: root.width
        text: qsTr("Permission needed")
        font.pixelSize: TimelineStyle.bodySize
        font.weight: Font.Medium
        color: root.textColor
        wrapMode: Text.Wrap
    }
    Text {
        width: root.width
        text: qsTr("Allow this command for the current session?")
        font.pixelSize: TimelineStyle.subheadlineSize
        color: root.secondaryColor
        wrapMode: Text.Wrap
    }
    Item {
        visible: root.request.showsCommand
        width: root.width
        height: command.implicitHeight + 12

        GlassSurface {
            anchors.fill: parent
            radius: 9
        }
        Rectangle {
            anchors.fill: parent
            radius: 9
            color: "transparent"
            border.width: 1
            border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
        }
        TextEdit {
            id: command

            x: 9
            y: 6
            width: parent.width - 18
            readOnly: true
            selectByMouse: true
            text: root.request.command
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: TimelineStyle.subheadlineSize
            color: root.textColor
        }
    }
    Text {
        visible: !root.request.isPending
        width: root.width
        text: qsTr("This permission request has already been handled.")
        font.pixelSize: TimelineStyle.subheadlineSize
        color: root.secondaryColor
        wrapMode: Text.Wrap
    }
    Column {
        visible: root.request.isPending
        spacing: 8

        CardButton {
            objectName: "allowOnceButton"
            text: qsTr("Allow once")
            prominent: true
            onClicked: root.answered(root.request.requestID, PermissionDecision.AllowOnce)
        }
        CardButton {
            objectName: "allowForSessionButton"
            text: qsTr("Allow and switch to Full Access")
            onClicked: root.answered(root.request.requestID, PermissionDecision.AllowForSession)
        }
        CardButton {
            objectName: "denyButton"
            text: qsTr("Cancel")
            onClicked: root.answered(root.request.requestID, PermissionDecision.Deny)
        }
    }
}
