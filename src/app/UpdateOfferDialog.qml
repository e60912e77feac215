import QtQuick
import QtQuick.Controls.Basic
import Corvane.App
import Corvane.Ui.Effects

// The answer to the user's update check: the update offered with its download page, the news that
// this version is the newest, or why the feed could not tell.
Popup {
    id: root

    required property AppUpdateService updates
    property string title: ""
    property string message: ""
    property bool offersDownload: false

    function show(title, message, offersDownload) {
        root.title = title;
        root.message = message;
        root.offersDownload = offersDownload;
        open();
    }

    anchors.centerIn: parent
    width: 380
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.windowBackground
        radius: 12
        border.color: Theme.glassStroke
    }

    contentItem: Column {
        spacing: 12

        PlainText {
            objectName: "updateDialogTitle"
            width: parent.width
            text: root.title
            color: Theme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "updateDialogMessage"
            width: parent.width
            text: root.message
            color: Theme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "updateDialogLater"
                text: root.offersDownload ? qsTr("Later") : qsTr("OK")
                onClicked: root.close()
            }
            Button {
                objectName: "updateDialogDownload"
                visible: root.offersDownload
                text: qsTr("Download")
                onClicked: {
                    root.updates.openDownloadPage();
                    root.close();
                }
            }
        }
    }

    Connections {
        target: root.updates

        function onUpdateOffered(version) {
            root.show(qsTr("Corvane %1 is available").arg(version),
                      qsTr("The download page opens in your browser."), true);
        }
        function onNoUpdateFound() {
            root.show(qsTr("Corvane is up to date"), qsTr("This is the newest version."), false);
        }
        function onCheckFailed(reason) {
            root.show(qsTr("Could not check for updates"), reason, false);
        }
    }
}
