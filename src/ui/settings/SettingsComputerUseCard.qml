pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.ViewModel
import Corvane.Ui.ComputerUse
import Corvane.Ui.Settings

// The computer-use card: the consent switch, then the diagnostics, which run the application's own
// executable in helper mode against a target (the project's fixture or a running application the
// user picks) and show what it reports: the access check and the target's tree, and a capture of
// its window.
SettingsSectionCard {
    id: root

    required property SettingsScreenModel screen
    readonly property ComputerUseDiagnostics diagnostics: root.screen.diagnostics

    title: qsTr("Computer Use")

    SettingsRow {
        title: qsTr("Allow computer use")
        subtitle: qsTr("Let agents see and operate other apps' windows through the accessibility bus.")
        SettingsSwitch {
            objectName: "computerUseSwitch"
            accessibleName: qsTr("Allow computer use")
            checked: root.screen.computerUseEnabled
            onToggled: on => root.screen.computerUseEnabled = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Diagnostics target")
        subtitle: qsTr("The application the tests below run against: the project's fixture or a running application with a window.")
        SettingsCapsuleMenu {
            objectName: "computerUseTargetMenu"
            label: qsTr("Diagnostics target")
            text: root.diagnostics.target
            current: root.diagnostics.target
            entries: {
                const entries = [];
                for (const name of root.diagnostics.targets)
                    entries.push({
                        value: name,
                        text: name
                    });
                return entries;
            }
            // The running applications are asked for each time the menu opens.
            onClicked: root.diagnostics.listTargets()
            onChosen: value => root.diagnostics.target = value
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("%1 accessibility tree").arg(root.diagnostics.target)
        subtitle: qsTr("Runs the helper directly and shows access state + tree output.")
        SettingsCapsuleButton {
            objectName: "computerUseTreeTestButton"
            text: root.diagnostics.treeTestRunning ? qsTr("Testing…") : qsTr("Test AX Tree")
            enabled: !root.diagnostics.treeTestRunning
            onClicked: root.diagnostics.runTreeTest()
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("%1 AX tree + screenshot").arg(root.diagnostics.target)
        subtitle: qsTr("Runs the helper directly, captures the window's image, and shows the AX tree.")
        SettingsCapsuleButton {
            objectName: "computerUseCaptureTestButton"
            text: root.diagnostics.captureTestRunning ? qsTr("Testing…") : qsTr("Test AX + Screenshot")
            enabled: !root.diagnostics.captureTestRunning
            onClicked: root.diagnostics.runCaptureTest()
        }
    }
    SettingsDivider {
        visible: root.diagnostics.treeTestReport !== ""
    }
    SettingsDiagnosticsReport {
        objectName: "computerUseTreeReport"
        width: root.width
        visible: root.diagnostics.treeTestReport !== ""
        text: root.diagnostics.treeTestReport
    }
    SettingsDivider {
        visible: capture.visible
    }
    Column {
        id: capture

        objectName: "computerUseCapture"
        x: 14
        width: root.width - 28
        topPadding: 12
        bottomPadding: 12
        spacing: 10
        visible: root.diagnostics.captureImagePath !== "" || root.diagnostics.captureTestReport !== ""

        Image {
            id: image

            objectName: "computerUseCaptureImage"
            // As wide as the card allows and at most 260 high, the item the size of the picture so
            // that its corners are the ones rounded.
            readonly property real scale: implicitWidth > 0 ? Math.min(capture.width / implicitWidth, 260 / implicitHeight) : 0

            width: implicitWidth * scale
            height: implicitHeight * scale
            visible: root.diagnostics.captureImagePath !== ""
            source: visible ? "file://" + root.diagnostics.captureImagePath : ""
            fillMode: Image.PreserveAspectFit
            cache: false
            asynchronous: true
            layer.enabled: status === Image.Ready
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: image.width
                    height: image.height
                    radius: 10
                }
            }
        }
        SettingsDiagnosticsReport {
            objectName: "computerUseCaptureReport"
            x: -14
            width: root.width
            visible: root.diagnostics.captureTestReport !== ""
            text: root.diagnostics.captureTestReport
        }
    }
}
