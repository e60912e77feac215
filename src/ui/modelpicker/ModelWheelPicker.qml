pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The composer's model chooser. Collapsed, a 60-point row with the selected model; open, a
// 264-point panel with a wheel of sources over a wheel of that source's models. A model that gets
// the focus is committed at once (`commit`); arrows move the focus, F stars, Return is `done` and
// Escape asks to collapse. The host owns the open flag: the row asks for it in `expansionRequested`.
FocusScope {
    id: root

    required property ModelSelection selection
    required property bool isExpanded
    property bool purpleTint: false
    readonly property alias picker: pickerState

    signal expansionRequested(bool expanded)
    signal commit(string modelId)
    signal signIn(string provider)
    signal configure(string provider)
    signal done

    objectName: "modelWheelPicker"
    implicitHeight: isExpanded ? 264 : 60
    activeFocusOnTab: isExpanded
    focus: isExpanded
    clip: true
    Keys.onPressed: event => event.accepted = pickerState.handleKey(event.key, event.text)

    Behavior on implicitHeight {
        enabled: !MotionPreferences.reduceMotion
        SpringAnimation {
            spring: ModelPickerViews.spring(0.46, 0.84)
            damping: ModelPickerViews.damping(0.46, 0.84)
            epsilon: 0.25
        }
    }

    ModelWheelPickerState {
        id: pickerState

        selection: root.selection
        expanded: root.isExpanded
        onCommitted: modelId => root.commit(modelId)
        onDoneRequested: root.done()
        onCollapseRequested: root.expansionRequested(false)
    }

    Rectangle {
        anchors.fill: parent
        radius: 30
        color: Qt.rgba(0, 0, 0, 0.42)
        border.width: 0.8
        border.color: Qt.rgba(1, 1, 1, 0.06)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(1, 1, 1, row.item && row.item.hovered && !root.isExpanded ? 0.04 : 0)

            Behavior on color {
                enabled: !MotionPreferences.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
    }

    Loader {
        id: panel

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        active: root.isExpanded
        sourceComponent: ModelPickerPanel {
            picker: pickerState
            purpleTint: root.purpleTint
            opacity: 0
            scale: 0.98
            transformOrigin: Item.Top
            onSignIn: provider => root.signIn(provider)
            onConfigure: provider => root.configure(provider)
            onDone: root.done()
            Component.onCompleted: {
                opacity = 1;
                scale = 1;
            }

            Behavior on opacity {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { duration: 200 }
            }
            Behavior on scale {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
            }
        }
    }

    Loader {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        active: !root.isExpanded
        sourceComponent: ModelWheelPickerRow {
            selection: root.selection
            onClicked: root.expansionRequested(true)
        }
    }
}
