#include "ui/conversation/prompt_key_gate.h"

#include <algorithm>

PromptKeyGate::PromptKeyGate(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{ }

void PromptKeyGate::setRequestID(const QString &requestID)
{
    if (m_requestID == requestID)
        return;
    m_requestID = requestID;
    m_shownAt = m_clock->monotonicNow();
    Q_EMIT requestIDChanged();
}

bool PromptKeyGate::isTypedText(const QString &text, int modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier || text.isEmpty())
        return false;
    return std::ranges::all_of(text, [](QChar c) { return c.isPrint(); });
}

int PromptKeyGate::choiceForKey(int key, const QString &text, int modifiers, bool promptHasFocus) const
{
    if (!promptHasFocus || m_requestID.isEmpty() || m_clock->monotonicNow() - m_shownAt < guardDelay)
        return None;
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return None;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return AllowOnce;
    if (key == Qt::Key_Escape)
        return Deny;
    if (text == QLatin1String("2"))
        return AllowForSession;
    return None;
}
