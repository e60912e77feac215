pragma ComponentBehavior: Bound
import QtQuick
import Corvane.ViewModel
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
    property bool isHoveringRow: false
    readonly property ModelWheelPickerState picker: selection.wheelPicker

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
    Keys.onPressed: event => event.accepted = root.picker.handleKey(event.key, event.text)

    Behavior on implicitHeight {
        enabled: !MotionPreferences.reduceMotion
        SpringAnimation {
            spring: ModelPickerViews.spring(0.46, 0.84)
            damping: ModelPickerViews.damping(0.46, 0.84)
            epsilon: 0.25
        }
    }

    // The picker's state is its selection's; it learns here whether the picker is open.
    Binding {
        target: root.picker
        property: "expanded"
        value: root.isExpanded
    }
    Connections {
        target: root.picker

        function onCommitted(modelId: string) {
            root.commit(modelId);
        }
        function onDoneRequested() {
            root.done();
        }
        function onCollapseRequested() {
            root.expansionRequested(false);
        }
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
            color: Qt.rgba(1, 1, 1, root.isHoveringRow && !root.isExpanded ? 0.04 : 0)

            Behavior on color {
                enabled: !MotionPreferences.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
    }

    // Exactly one of the two, made anew each time the picker opens or closes. Each reads the picker
    // through its model entry, so that one on its way out never looks outside itself.
    Repeater {
        model: root.isExpanded ? [root] : []

        ModelPickerPanel {
            id: panel

            required property ModelWheelPicker modelData

            width: modelData.width
            picker: modelData.picker
            purpleTint: modelData.purpleTint
            opacity: 0
            scale: 0.98
            transformOrigin: Item.Top
            onSignIn: provider => panel.modelData.signIn(provider)
            onConfigure: provider => panel.modelData.configure(provider)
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
    Repeater {
        model: root.isExpanded ? [] : [root]

        ModelWheelPickerRow {
            id: row

            required property ModelWheelPicker modelData

            width: modelData.width
            selection: modelData.selection
            onClicked: row.modelData.expansionRequested(true)
            onHoveredChanged: row.modelData.isHoveringRow = hovered
            Component.onDestruction: row.modelData.isHoveringRow = false
        }
    }
}
