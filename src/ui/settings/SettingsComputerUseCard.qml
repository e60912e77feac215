pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.ViewModel
import Corvane.Ui.ComputerUse
import Corvane.Ui.Settings

// The computer-use card: the consent switch, then the diagnostics, which run the application's own
// executable in helper mode against a running application the user picks (by default the first one
// running) and show what an agent would see of it: its controls, and a picture of its window.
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
        title: qsTr("Application to test")
        subtitle: qsTr("A running application with a window. The tests below read it as an agent would.")
        SettingsCapsuleMenu {
            objectName: "computerUseTargetMenu"
            label: qsTr("Application to test")
            text: root.diagnostics.target !== "" ? root.diagnostics.target : qsTr("First running app")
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
        title: root.diagnostics.target !== "" ? qsTr("Read the controls of %1").arg(root.diagnostics.target) : qsTr("Read an application's controls")
        subtitle: qsTr("Checks that Corvane can see the application's buttons, fields and labels, and lists them.")
        SettingsCapsuleButton {
            objectName: "computerUseTreeTestButton"
            text: root.diagnostics.treeTestRunning ? qsTr("Testing…") : qsTr("Read Controls")
            enabled: !root.diagnostics.treeTestRunning
            onClicked: root.diagnostics.runTreeTest()
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: root.diagnostics.target !== "" ? qsTr("Read and picture %1").arg(root.diagnostics.target) : qsTr("Read and picture an application")
        subtitle: qsTr("Also takes a picture of the application's window, as an agent sees it.")
        SettingsCapsuleButton {
            objectName: "computerUseCaptureTestButton"
            text: root.diagnostics.captureTestRunning ? qsTr("Testing…") : qsTr("Read and Capture")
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
