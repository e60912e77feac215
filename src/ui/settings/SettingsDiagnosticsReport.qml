import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// A diagnostics report: selectable monospaced text, 96 to 260 high, scrolling beyond that so a
// large tree does not stretch the screen, and on the accessibility bus as text.
Flickable {
    id: root

    property string text

    height: Math.max(96, Math.min(260, report.implicitHeight))
    contentWidth: width
    contentHeight: report.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    TextEdit {
        id: report

        objectName: "reportText"
        width: root.width
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        text: root.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        // A screen reader reads the report as it stands.
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
        color: Theme.secondaryText
        font.family: "monospace"
        font.pixelSize: 11
    }
}
