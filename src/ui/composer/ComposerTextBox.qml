import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// The composer's text box: the text view on a glass capsule, its placeholder while the text is
// blank, a light blue highlight while files are dragged over the composer, and in Gauntlet mode a
// border in the Gauntlet gradient.
Item {
    id: root

    required property AppViewModel viewModel
    property bool isDropTargeted: false
    property bool tabLeavesForCard: false
    readonly property alias textView: textView

    signal tabIntoCard

    function focusInput() {
        textView.focusInput();
    }

    function insertTypedText(text: string) {
        textView.insertTypedText(text);
    }

    implicitHeight: Math.max(38, textView.implicitHeight + 6)

    // The field floats over the conversation's end: its glass stands on an opaque base, so no line
    // of the conversation is read through the text or the placeholder.
    GlassSurface {
        anchors.fill: parent
        radius: 19
        floating: true
    }
    // The drop highlight on the glass.
    Rectangle {
        anchors.fill: parent
        radius: 19
        visible: root.isDropTargeted
        color: Qt.rgba(0.42, 0.72, 1.0, 0.14)
    }

    ComposerTextView {
        id: textView
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        anchors.bottomMargin: 3
        height: implicitHeight
        viewModel: root.viewModel
        tabLeavesForCard: root.tabLeavesForCard
        onTabPressed: root.tabIntoCard()
    }

    PlainText {
        objectName: "composerPlaceholder"
        anchors.left: textView.left
        anchors.right: textView.right
        anchors.top: textView.top
        anchors.leftMargin: 4
        anchors.topMargin: 6
        visible: root.viewModel.composer.showsPlaceholder
        text: root.viewModel.composer.placeholderText
        color: Theme.secondaryText
        font: textView.textArea.font
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    // The border: the Gauntlet gradient in Gauntlet mode, else light blue while files are dragged
    // over, else a faint line.
    Rectangle {
        id: ring
        anchors.fill: parent
        radius: 19
        color: "transparent"
        visible: !root.viewModel.composer.isGauntletEnabled
        border.width: root.isDropTargeted ? 1.4 : 1
        border.color: root.isDropTargeted ? Qt.rgba(0.42, 0.72, 1.0, 0.65) : Qt.rgba(Theme.secondaryText.r,
            Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
    }
    Rectangle {
        id: gauntletRing
        anchors.fill: parent
        radius: 19
        color: "transparent"
        border.width: 1.25
        border.color: "white"
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: gauntletRing
        visible: root.viewModel.composer.isGauntletEnabled
        start: Qt.point(0, 0)
        end: Qt.point(width, 0)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.9, 0.93, 0.98, 1) }
            GradientStop { position: 0.25; color: Qt.rgba(0.44, 0.84, 1.0, 1) }
            GradientStop { position: 0.5; color: Qt.rgba(0.48, 0.36, 1.0, 1) }
            GradientStop { position: 0.75; color: Qt.rgba(0.94, 0.46, 1.0, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.9, 0.93, 0.98, 1) }
        }
    }
}
