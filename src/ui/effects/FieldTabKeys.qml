pragma Singleton
import QtQuick

// Tab in a multi-line field: Tab and Shift+Tab move the focus on through the window's Tab order as
// they do from every other control, so that no field keeps the focus; Ctrl+Tab types the tab
// character where one is wanted. A field hands its Tab keys here:
// Keys.onTabPressed: event => FieldTabKeys.tab(field, event)
// Keys.onBacktabPressed: event => FieldTabKeys.backtab(field, event)
QtObject {
    function tab(field: Item, event: KeyEvent) {
        event.accepted = true;
        if (event.modifiers & Qt.ControlModifier) {
            if (field.readOnly)
                return;
            if (field.selectionEnd > field.selectionStart)
                field.remove(field.selectionStart, field.selectionEnd);
            field.insert(field.cursorPosition, "\t");
            return;
        }
        const next = field.nextItemInFocusChain(true);
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    function backtab(field: Item, event: KeyEvent) {
        event.accepted = true;
        const previous = field.nextItemInFocusChain(false);
        if (previous)
            previous.forceActiveFocus(Qt.BacktabFocusReason);
    }
}
