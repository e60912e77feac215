#include "ui/signin/login_gate_note.h"

QString LoginGateNote::noteText(const QString &authStatusNote, const QString &detail)
{
    return authStatusNote.isEmpty() ? detail : authStatusNote;
}

void LoginGateNote::setInputs(const QString &authStatusNote, const QString &detail)
{
    if (authStatusNote == m_authStatusNote && detail == m_detail)
        return;
    m_authStatusNote = authStatusNote;
    m_detail = detail;
    Q_EMIT changed();
}
