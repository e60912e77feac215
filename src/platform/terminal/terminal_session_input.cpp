// What the user types and pastes, as the terminal sends it to the shell.
#include "platform/terminal/terminal_session.h"

#include <vterm.h>

namespace {

VTermModifier vtermModifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return VTermModifier(result);
}

VTermKey vtermKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    return VTERM_KEY_NONE;
}

} // namespace

bool TerminalSession::sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    VTermModifier modifier = vtermModifiers(modifiers);
    if (key == Qt::Key_Backtab)
        modifier = VTermModifier(modifier | VTERM_MOD_SHIFT);
    if (const VTermKey special = vtermKey(key); special != VTERM_KEY_NONE) {
        vterm_keyboard_key(m_vterm, special, modifier);
        return true;
    }
    // Control with a letter or one of @[\]^_ is the control character; the terminal makes it.
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_At && key <= Qt::Key_Underscore) {
        const char32_t base = key >= Qt::Key_A && key <= Qt::Key_Z ? char32_t(key - Qt::Key_A + 'a') : char32_t(key);
        vterm_keyboard_unichar(m_vterm, base, VTermModifier(modifier & ~VTERM_MOD_SHIFT));
        return true;
    }
    if (text.isEmpty())
        return false;
    // Shift is already in the text; Alt sends an escape before it.
    const VTermModifier textModifier = VTermModifier(modifier & VTERM_MOD_ALT);
    for (const char32_t codepoint : text.toUcs4()) {
        if (codepoint < 0x20 || codepoint == 0x7f)
            continue; // control characters come through their keys above
        vterm_keyboard_unichar(m_vterm, codepoint, textModifier);
    }
    return true;
}

void TerminalSession::paste(const QString &text)
{
    if (text.isEmpty())
        return;
    vterm_keyboard_start_paste(m_vterm);
    // A pasted line break is a carriage return, as typed.
    QString normalized = text;
    normalized.replace(u"\r\n"_qs, u"\r"_qs);
    normalized.replace(u'\n', u'\r');
    const QByteArray bytes = normalized.toUtf8();
    queueInput(bytes.constData(), size_t(bytes.size()));
    vterm_keyboard_end_paste(m_vterm);
}
