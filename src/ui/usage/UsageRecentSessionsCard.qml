pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects

// The latest sessions with their project, message count and age. `sessions` holds
// {title, projectTitle, messagesText, ageText}.
UsageCard {
    id: root

    property var sessions: []

    accessibleName: qsTr("Recent Sessions")

    UsageCardHeading {
        Layout.fillWidth: true
        title: qsTr("Recent Sessions")
        trailing: root.sessions.length > 0 ? String(root.sessions.length) : ""
    }
    Text {
        visible: root.sessions.length === 0
        text: qsTr("No sessions yet.")
        color: Theme.secondaryText
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: root.sessions

        ColumnLayout {
            id: row

            required property var modelData

            Layout.fillWidth: true
            Layout.bottomMargin: 5
            spacing: 3
            Accessible.role: Accessible.StaticText
            Accessible.name: [row.modelData.title, row.modelData.projectTitle, row.modelData.messagesText,
                row.modelData.ageText].join(", ")

            PlainText {
                Layout.fillWidth: true
                text: row.modelData.title
                color: Theme.primaryText
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                PlainText {
                    Layout.fillWidth: true
                    text: row.modelData.projectTitle
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                PlainText {
                    text: row.modelData.messagesText
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
                PlainText {
                    text: row.modelData.ageText
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }
    }
}
