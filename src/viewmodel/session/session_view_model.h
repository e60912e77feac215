#pragma once

#include "viewmodel/session/session_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Session;

// The window's sign-in state, route connections and status line (vm.session).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class SessionViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(AuthState authState READ authState NOTIFY authStateChanged)
    Q_PROPERTY(QString authMessage READ authMessage NOTIFY authMessageChanged)
    Q_PROPERTY(QString statusText READ statusText WRITE setStatusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString authStatusNote READ authStatusNote NOTIFY authStatusNoteChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isKimiConnected READ isKimiConnected NOTIFY isKimiConnectedChanged)
    Q_PROPERTY(bool isKimiModalConnected READ isKimiModalConnected NOTIFY isKimiModalConnectedChanged)
    Q_PROPERTY(bool isCodexConnected READ isCodexConnected NOTIFY isCodexConnectedChanged)
    Q_PROPERTY(QString codexAuthModeDescription READ codexAuthModeDescription NOTIFY codexAuthModeDescriptionChanged)
    Q_PROPERTY(QString codexConnectionDetail READ codexConnectionDetail NOTIFY codexConnectionDetailChanged)
    Q_PROPERTY(QStringList providersNeedingAuth READ providersNeedingAuth NOTIFY providersNeedingAuthChanged)

public:
    // The sign-in state the window's gates show.
    enum class AuthState { Checking, Unauthenticated, BinaryMissing, Authenticated };
    Q_ENUM(AuthState)

    SessionViewModel(Session &session, QObject *parent);

    AuthState authState() const;
    QString authMessage() const;
    QString statusText() const;
    void setStatusText(const QString &value);
    QString authStatusNote() const;
    bool isRefreshing() const;
    bool isKimiConnected() const;
    bool isKimiModalConnected() const;
    bool isCodexConnected() const;
    QString codexAuthModeDescription() const;
    QString codexConnectionDetail() const;
    QStringList providersNeedingAuth() const;

Q_SIGNALS:
    void authStateChanged();
    void authMessageChanged();
    void statusTextChanged();
    void authStatusNoteChanged();
    void isRefreshingChanged();
    void isKimiConnectedChanged();
    void isKimiModalConnectedChanged();
    void isCodexConnectedChanged();
    void codexAuthModeDescriptionChanged();
    void codexConnectionDetailChanged();
    void providersNeedingAuthChanged();
    // The pending sign-in challenge changed (read it from the session's state).
    void providerAuthChallengeChanged();

private:
    Session &m_session;
    const SessionState &m_state;
};
