import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects

// The small popup that names an account. Save (or Return) hands the typed name on; Cancel or a click
// elsewhere changes nothing.
Popup {
    id: root

    property string placeholder
    signal saved(string name)

    function openWith(name: string) {
        field.text = name;
        open();
        field.forceActiveFocus();
    }

    padding: 14
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: GlassSurface {
        radius: 12
        moreOpaque: true
    }

    contentWidth: column.implicitWidth
    contentHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 10
        Text {
            text: qsTr("Account name")
            color: Theme.primaryText
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        TextField {
            id: field
            objectName: "renameField"
            Layout.preferredWidth: 220
            placeholderText: root.placeholder
            onAccepted: saveButton.clicked()
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            Button {
                id: saveButton
                text: qsTr("Save")
                onClicked: {
                    root.saved(field.text);
                    root.close();
                }
            }
        }
    }
}
