pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The sheet that connects the Kimi K3 Modal route: the Modal token pair in two masked fields,
// stored through the host (which keeps it in the keychain and nowhere else), replaced, or removed.
// The fields start empty each time it opens and are emptied when it closes; the stored pair is
// never read back into them. A failed save shows its sentence and keeps the sheet open with what
// was typed.
Popup {
    id: root

    required property ModelSelection selection
    property string errorMessage
    property bool isSaving: false
    readonly property bool isConnected: selection.kimiModalConnected
    readonly property bool canSave: ModelPickerViews.canSaveCredentials(tokenID.secret, tokenSecret.secret)

    function save() {
        if (!root.canSave || root.isSaving)
            return;
        root.isSaving = true;
        root.selection.submitKimiModalCredentials(tokenID.secret, tokenSecret.secret);
    }

    objectName: "kimiModalCredentialsSheet"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: 480
    height: Math.max(390, implicitHeight)
    padding: 20
    background: Rectangle {
        radius: 14
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.separator
    }
    onAboutToShow: {
        errorMessage = "";
        isSaving = false;
    }
    onOpened: tokenID.forceActiveFocus()
    onClosed: {
        // Nothing typed outlives the sheet.
        tokenID.clear();
        tokenSecret.clear();
        errorMessage = "";
    }

    Connections {
        target: root.selection
        function onKimiModalSaveFinished(error: string) {
            if (!root.isSaving)
                return;
            root.isSaving = false;
            if (error === "") {
                root.close();
                return;
            }
            root.errorMessage = error;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Kimi K3 Modal")
            color: Theme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ModelProviderIcon {
                provider: "kimi-modal"
                size: 18
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Kimi K3 Modal")
                color: Theme.primaryText
                font.pixelSize: 13
            }
            Text {
                objectName: "kimiModalStatus"
                text: root.isConnected ? qsTr("Connected") : qsTr("Not connected")
                color: root.isConnected ? "#30d158" : Theme.secondaryText
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            text: qsTr("Modal proxy credentials")
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        SecretTextField {
            id: tokenID

            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            background: Rectangle {
                radius: 7
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: tokenID.activeFocus ? Theme.accent : Theme.separator
            }
            objectName: "kimiModalTokenID"
            Layout.fillWidth: true
            placeholderText: root.isConnected ? qsTr("Replace token ID") : qsTr("Modal token ID")
            onSecretEdited: value => tokenID.secret = value
        }
        SecretTextField {
            id: tokenSecret

            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            background: Rectangle {
                radius: 7
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: tokenSecret.activeFocus ? Theme.accent : Theme.separator
            }
            objectName: "kimiModalTokenSecret"
            Layout.fillWidth: true
            placeholderText: root.isConnected ? qsTr("Replace token secret") : qsTr("Modal token secret")
            onSecretEdited: value => tokenSecret.secret = value
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Both values are stored in this computer\u2019s keychain and sent only as the Modal-Key and Modal-Secret request headers.")
            color: Theme.secondaryText
            font.pixelSize: 11
        }

        Text {
            text: qsTr("Endpoint")
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        TextEdit {
            objectName: "kimiModalEndpointHost"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            text: root.selection.kimiModalEndpointHost
            color: Theme.primaryText
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Endpoint")
            Accessible.description: text
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("The model runs through a local Codex agent runtime, so terminal commands and file edits remain available.")
            color: Theme.secondaryText
            font.pixelSize: 11
        }

        RowLayout {
            objectName: "kimiModalError"
            Layout.fillWidth: true
            visible: root.errorMessage !== ""
            spacing: 6

            Text {
                text: "\u26a0"
                color: Theme.destructive
                font.pixelSize: 13
            }
            PlainText {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.errorMessage
                color: Theme.destructive
                font.pixelSize: 12
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        Button {
            objectName: "kimiModalDisconnect"
            visible: root.isConnected
            text: qsTr("Disconnect Kimi K3 Modal")
            palette.buttonText: Theme.destructive
            onClicked: {
                root.selection.disconnectKimiModal();
                root.close();
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "kimiModalCancel"
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            Button {
                objectName: "kimiModalConfirm"
                text: root.isConnected ? qsTr("Update") : qsTr("Connect")
                enabled: root.canSave && !root.isSaving
                highlighted: true
                onClicked: root.save()
            }
        }
    }
}
