import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The line under the model wheel: a caption about the focused model, or an orange link to sign in
// when its provider must; on the Kimi K3 Modal source a gear that opens its credentials. A new
// source or model fades the new line in.
Item {
    id: root

    required property ModelWheelPickerState picker

    signal signIn(string provider)
    signal configure(string provider)

    implicitHeight: 4 + 16 + 14

    Component.onCompleted: line.identity = root.picker.footerIdentity
    Connections {
        target: root.picker
        function onChanged() {
            if (line.identity === root.picker.footerIdentity)
                return;
            line.identity = root.picker.footerIdentity;
            if (MotionPreferences.reduceMotion)
                return;
            line.opacity = 0;
            fadeIn.restart();
        }
    }

    Row {
        id: line

        property string identity

        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        height: 16
        width: Math.min(implicitWidth, root.width - 36)
        spacing: 6

        NumberAnimation on opacity {
            id: fadeIn

            running: false
            to: 1
            duration: 180
        }

        T.AbstractButton {
            id: signInLink

            objectName: "modelPickerFooterSignIn"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.picker.footerSignInProvider !== ""
            text: root.picker.footerSignInTitle
            Accessible.role: Accessible.Link
            Accessible.name: text
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            onClicked: root.signIn(root.picker.footerSignInProvider)

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }

            contentItem: PlainText {
                text: signInLink.text
                color: Theme.systemOrange
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        PlainText {
            objectName: "modelPickerFooterCaption"
            anchors.verticalCenter: parent.verticalCenter
            visible: !signInLink.visible
            width: Math.min(implicitWidth, root.width - 36 - (gear.visible ? gear.width + 6 : 0))
            text: root.picker.footerCaption
            color: Theme.secondaryText
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        T.AbstractButton {
            id: gear

            objectName: "modelPickerConfigureButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.picker.showsConfigure
            implicitWidth: 16
            implicitHeight: 16
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Configure Kimi K3 Modal")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Add or replace Modal credentials")
            onClicked: root.configure("kimi-modal")

            contentItem: Text {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "\u2699"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
    }
}
