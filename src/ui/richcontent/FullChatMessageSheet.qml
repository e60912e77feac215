import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.RichContent

// The full message presented as a sheet over the window: modal, closed by "Done" or Escape (once
// the find bar, if open, is closed).
Popup {
    id: root

    required property string markdown
    property string reasoningEffort
    property string executionMode: "standard"
    property var selectedSkills: []

    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    width: Math.max(720, T.Overlay.overlay ? T.Overlay.overlay.width * 0.8 : 720)
    height: Math.max(520, T.Overlay.overlay ? T.Overlay.overlay.height * 0.85 : 520)
    modal: true
    focus: true
    padding: 0
    // While the find bar is open, Escape closes the bar first.
    closePolicy: view.isFindBarVisible ? Popup.NoAutoClose : Popup.CloseOnEscape
    background: null

    FullChatMessageView {
        id: view

        anchors.fill: parent
        markdown: root.markdown
        reasoningEffort: root.reasoningEffort
        executionMode: root.executionMode
        selectedSkills: root.selectedSkills
        onDismissRequested: root.close()
    }
}
