#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A Secret Service of the test's own: a private D-Bus session bus with no activatable services and
// a gnome-keyring daemon on it whose login keyring is unlocked with a known password. Starting it
// points this process's session bus at it, so the keychain layer talks to it and never to the
// user's desktop keyring.
//
// A process can only ever use one session bus (the client libraries keep their connection), so
// there is one instance per test process, started on first use and stopped when the process ends.
class PrivateSecretService
{
public:
    // The running service, started on first use; an empty error text when it is up.
    static PrivateSecretService &shared();

    bool isRunning() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString busAddress() const { return m_busAddress; }

    // Ends the daemons (by their process ids); the test main's environment calls it after the last test.
    void stop();

    ~PrivateSecretService();

private:
    PrivateSecretService();
    void start();

    QTemporaryDir m_root;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_busAddress;
    QString m_error;
};
