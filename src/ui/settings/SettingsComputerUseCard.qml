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

    title: qsTr("Computer Use")

    ComputerUseDiagnostics {
        id: diagnostics

        objectName: "computerUseDiagnostics"
    }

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
            text: diagnostics.target
            current: diagnostics.target
            entries: {
                const entries = [];
                for (const name of diagnostics.targets)
                    entries.push({
                        value: name,
                        text: name
                    });
                return entries;
            }
            // The running applications are asked for each time the menu opens.
            onClicked: diagnostics.listTargets()
            onChosen: value => diagnostics.target = value
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("%1 accessibility tree").arg(diagnostics.target)
        subtitle: qsTr("Runs the helper directly and shows access state + tree output.")
        SettingsCapsuleButton {
            objectName: "computerUseTreeTestButton"
            text: diagnostics.treeTestRunning ? qsTr("Testing…") : qsTr("Test AX Tree")
            enabled: !diagnostics.treeTestRunning
            onClicked: diagnostics.runTreeTest()
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("%1 AX tree + screenshot").arg(diagnostics.target)
        subtitle: qsTr("Runs the helper directly, captures the window's image, and shows the AX tree.")
        SettingsCapsuleButton {
            objectName: "computerUseCaptureTestButton"
            text: diagnostics.captureTestRunning ? qsTr("Testing…") : qsTr("Test AX + Screenshot")
            enabled: !diagnostics.captureTestRunning
            onClicked: diagnostics.runCaptureTest()
        }
    }
    SettingsDivider {
        visible: diagnostics.treeTestReport !== ""
    }
    SettingsDiagnosticsReport {
        objectName: "computerUseTreeReport"
        width: root.width
        visible: diagnostics.treeTestReport !== ""
        text: diagnostics.treeTestReport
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
        visible: diagnostics.captureImagePath !== "" || diagnostics.captureTestReport !== ""

        Image {
            id: image

            objectName: "computerUseCaptureImage"
            // As wide as the card allows and at most 260 high, the item the size of the picture so
            // that its corners are the ones rounded.
            readonly property real scale: implicitWidth > 0 ? Math.min(capture.width / implicitWidth, 260 / implicitHeight) : 0

            width: implicitWidth * scale
            height: implicitHeight * scale
            visible: diagnostics.captureImagePath !== ""
            source: visible ? "file://" + diagnostics.captureImagePath : ""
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
            visible: diagnostics.captureTestReport !== ""
            text: diagnostics.captureTestReport
        }
    }
}
