pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// The composer's message field: plain text with the selected skills as inline tokens, growing
// with its text up to 8 lines, then scrolling. Enter sends (or steers a running answer), Shift+Enter
// breaks the line, Up, Down, Return and Escape drive the skill list while it shows, paste inserts
// plain text only, Tab leaves the field (Ctrl+Tab types a tab). Files dropped on it are attached.
Flickable {
    id: root

    required property AppViewModel viewModel
    readonly property alias textArea: textArea
    // While a card shows above the composer, Tab leaves the text for it (tabPressed) instead of
    // moving on to the composer's next control.
    property bool tabLeavesForCard: false

    signal tabPressed

    function focusInput() {
        textArea.forceActiveFocus();
    }

    // Text typed elsewhere for the composer: it takes the selection's place, and the caret follows it.
    function insertTypedText(text: string) {
        const start = Math.min(textArea.selectionStart, textArea.selectionEnd);
        if (textArea.selectionStart !== textArea.selectionEnd)
            textArea.remove(textArea.selectionStart, textArea.selectionEnd);
        textArea.insert(start, text);
        textArea.cursorPosition = start + text.length;
    }

    implicitHeight: composerDocument.textViewHeight(textArea.contentHeight, fontMetrics.lineSpacing)
    contentWidth: width
    contentHeight: textArea.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    onHeightChanged: ensureCaretVisible(textArea.cursorRectangle)
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    FontMetrics {
        id: fontMetrics
        font: textArea.font
    }

    ComposerTextDocument {
        id: composerDocument
        document: textArea.textDocument
        text: root.viewModel.composerInput.text
        skills: root.viewModel.composer.selectedSkills
        tokenColor: Theme.accent
        onCaretPlacementRequested: position => textArea.cursorPosition = position
        onEdited: (text, tokenIDs, caret) => root.viewModel.composer.editText(text, tokenIDs, caret)
        onCaretMoved: (text, caret) => root.viewModel.composer.moveCaret(text, caret)
    }

    // Keeps the caret's line, with the text's padding around it, in view while the text scrolls.
    function ensureCaretVisible(caret: rect) {
        const top = caret.y - textArea.topPadding;
        const bottom = caret.y + caret.height + textArea.bottomPadding;
        let y = contentY;
        if (y > top)
            y = top;
        else if (y + height < bottom)
            y = bottom - height;
        contentY = Math.max(0, Math.min(y, contentHeight - height));
    }

    TextArea {
        id: textArea

        width: root.width
        height: Math.max(implicitHeight, root.height)

        objectName: "composerTextArea"
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 13
        color: Theme.primaryText
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
        selectedTextColor: Theme.primaryText
        selectByMouse: true
        leftPadding: 4
        rightPadding: 4
        topPadding: 6
        bottomPadding: 6
        background: null
        cursorDelegate: ComposerInsertionPoint {
            textArea: root.textArea
            cursorFlashTime: composerDocument.cursorFlashTime
        }
        Accessible.name: root.viewModel.composer.placeholderText

        onCursorRectangleChanged: root.ensureCaretVisible(cursorRectangle)
        onTextChanged: composerDocument.documentEdited(cursorPosition)
        onCursorPositionChanged: composerDocument.caretMovedTo(cursorPosition)
        Keys.onTabPressed: event => {
            if (root.tabLeavesForCard && event.modifiers === Qt.NoModifier) {
                event.accepted = true;
                root.tabPressed();
                return;
            }
            FieldTabKeys.tab(textArea, event);
        }
        Keys.onBacktabPressed: event => FieldTabKeys.backtab(textArea, event)
        // Enter sends through the composer, which takes the keys it acts on; paste is the text's.
        Keys.onPressed: event => {
            event.accepted = root.viewModel.composer.handleTextKey(event.key, event.modifiers)
                || composerDocument.pasteOnKey(event.key, event.modifiers, selectionStart, selectionEnd);
        }
    }
}
