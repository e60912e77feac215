#include "ui/signin/login_gate_kimi_key.h"

void LoginGateKimiKey::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

bool LoginGateKimiKey::canConnect() const
{
    return !m_key.trimmed().isEmpty();
}

void LoginGateKimiKey::finishConnect(const QString &error)
{
    if (error.isEmpty())
        setKey(QString());
    if (m_error != error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}
