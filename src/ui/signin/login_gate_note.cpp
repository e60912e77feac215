#include "ui/signin/login_gate_note.h"

QString LoginGateNote::noteText(const QString &authStatusNote, const QString &detail)
{
    return authStatusNote.isEmpty() ? detail : authStatusNote;
}
