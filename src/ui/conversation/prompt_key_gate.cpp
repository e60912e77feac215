#include "ui/conversation/prompt_key_gate.h"

#include <algorithm>

bool PromptKeyGate::isTypedText(const QString &text, int modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier || text.isEmpty())
        return false;
    return std::ranges::all_of(text, [](QChar c) { return c.isPrint(); });
}

int PromptKeyGate::choiceForKey(int key, int modifiers, int focusedChoice)
{
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return None;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return focusedChoice >= AllowOnce && focusedChoice <= Deny ? focusedChoice : None;
    if (key == Qt::Key_Escape)
        return Deny;
    return None;
}
