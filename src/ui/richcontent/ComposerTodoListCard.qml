pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// The run's to-do list above the composer: collapsed, a capsule with the progress ring, "2 out of 5
// tasks completed" and a chevron; expanded, every item with its number, status glyph and text
// (scrolling, at most 168 high, from four items on). The caller owns `isCollapsed`.
ComposerCollapsibleCard {
    id: root

    required property ComposerTodoListModel todos

    completed: root.todos.completedCount
    total: root.todos.count
    headerText: root.todos.progressText
    expandHint: qsTr("Expands the task list")
    collapseHint: qsTr("Collapses the task list")


    ScrollView {
        id: scroller

        objectName: "todoScroller"
        width: parent.width
        height: root.todos.count >= 4 ? Math.min(rows.implicitHeight + 2, 168) : rows.implicitHeight
        clip: root.todos.count >= 4
        ScrollBar.vertical.policy: root.todos.count >= 4 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

        Column {
            id: rows

            width: scroller.width
            spacing: 10

            Repeater {
                model: root.todos

                Row {
                    id: item

                    required property int number
                    required property string text
                    required property bool isCompleted
                    required property bool isInProgress

                    width: rows.width
                    spacing: 10
                    opacity: item.isCompleted ? 0.65 : 1.0

                    ComposerTodoStatusIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        isCompleted: item.isCompleted
                        isInProgress: item.isInProgress
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: item.width - 28
                        text: qsTr("%1. %2").arg(item.number).arg(item.text)
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        font.strikeout: item.isCompleted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
