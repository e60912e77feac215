pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The open model picker, top to bottom: the source strip (a horizontal detent wheel), the centre
// mark, the model wheel over the tinted selection capsule with the favourite star, and the footer
// line. It draws the picker's state and calls its operations; it keeps nothing of its own.
Column {
    id: root

    required property ModelWheelPickerState picker
    property bool purpleTint: false
    readonly property color tintColor: purpleTint ? Theme.systemPurple : Theme.systemBlue
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects

    signal signIn(string provider)
    signal configure(string provider)

    objectName: "modelPickerPanel"
    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Models")

    Item {
        width: root.width
        height: 8
    }

    // The source strip, fading out towards both ends.
    Item {
        id: sourceStrip

        width: root.width
        height: 58
        layer.enabled: !root.plainEffects
        layer.effect: OpacityMask {
            maskSource: LinearGradient {
                width: sourceStrip.width
                height: sourceStrip.height
                start: Qt.point(0, 0)
                end: Qt.point(sourceStrip.width, 0)
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.24; color: "black" }
                    GradientStop { position: 0.76; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        RadialGradient {
            anchors.centerIn: parent
            width: 156
            height: 70
            // Elliptical, so that it fades out inside its 156 × 70 bounds.
            horizontalRadius: 78
            verticalRadius: 35
            enabled: false
            visible: !root.plainEffects
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.1) }
                GradientStop { position: 0.5; color: Qt.rgba(root.tintColor.r, root.tintColor.g, root.tintColor.b, 0.06) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        DetentWheel {
            objectName: "modelPickerSourceWheel"
            anchors.fill: parent
            items: root.picker.sources
            vertical: false
            spacing: 100
            stepDegrees: 34
            entranceSpin: -0.7
            cellWidth: 92
            cellHeight: 58
            selectedIndex: root.picker.focusedSourceIndex
            accessibleName: qsTr("Source")
            accessibleValue: root.picker.focusedSourceTitle
            cell: Component {
                ModelPickerSourceCell {}
            }
            onSettled: index => root.picker.selectSourceAt(index)
        }
    }

    // The centre mark between the two wheels.
    Item {
        width: root.width
        height: 12

        Rectangle {
            anchors.centerIn: parent
            width: 1.5
            height: 12
            radius: 0.75
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.7) }
                GradientStop { position: 1; color: Qt.rgba(root.tintColor.r, root.tintColor.g, root.tintColor.b, 0.7) }
            }
        }
    }

    // The model section, fading out at the top and the bottom.
    Item {
        id: modelSection

        width: root.width
        height: 152
        layer.enabled: !root.plainEffects
        layer.effect: OpacityMask {
            maskSource: LinearGradient {
                width: modelSection.width
                height: modelSection.height
                start: Qt.point(0, 0)
                end: Qt.point(0, modelSection.height)
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.28; color: "black" }
                    GradientStop { position: 0.72; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        ModelPickerSelectionCapsule {
            anchors.centerIn: parent
            width: parent.width - 16
            height: 38
            purpleTint: root.purpleTint
            commitSequence: root.picker.commitSequence
        }

        // A new list brings a new wheel, spinning in from the side the user came from. The wheel
        // reads the picker through its own model entry, so that a wheel on its way out never
        // looks outside itself.
        Repeater {
            model: root.picker.models.length > 0 ? [{
                    "identity": root.picker.modelListIdentity,
                    "picker": root.picker
                }] : []

            DetentWheel {
                id: modelWheel

                required property var modelData
                readonly property ModelWheelPickerState picker: modelData.picker

                objectName: "modelPickerModelWheel"
                anchors.fill: parent
                items: picker.models
                vertical: true
                spacing: 31
                stepDegrees: 21
                entranceSpin: picker.sourceTravel * 1.6
                cellWidth: 220
                cellHeight: 31
                selectedIndex: picker.focusedIndex
                accessibleName: qsTr("Model")
                accessibleValue: picker.focusedModelLabel
                cell: Component {
                    ModelPickerModelCell {}
                }
                onSettled: index => modelWheel.picker.focusModelAt(index)
                onActivated: modelWheel.picker.doneRequested()
            }
        }

        PlainText {
            objectName: "modelPickerFavoritesHint"
            anchors.centerIn: parent
            visible: root.picker.models.length === 0 && root.picker.focusedSourceIsShortlist
            text: root.picker.emptyText
            color: Theme.secondaryText
            font.pixelSize: 12
            font.weight: Font.Medium
        }

        ModelPickerSignInPrompt {
            objectName: "modelPickerSignInPrompt"
            anchors.centerIn: parent
            width: parent.width - 16
            visible: root.picker.models.length === 0 && !root.picker.focusedSourceIsShortlist
            text: root.picker.emptyText
            onClicked: root.signIn(root.picker.focusedSourceID)
        }

        ModelPickerFavoriteButton {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: root.picker.hasFocusedModel
            isStarred: root.picker.isFocusedStarred
            modelLabel: root.picker.focusedModelLabel
            onClicked: root.picker.toggleFavorite()
        }
    }

    ModelPickerFooter {
        width: root.width
        picker: root.picker
        onSignIn: provider => root.signIn(provider)
        onConfigure: provider => root.configure(provider)
    }
}
