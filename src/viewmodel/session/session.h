#pragma once

#include "viewmodel/session/session_state.h"

#include <QObject>

#include <functional>
#include <optional>

// The window's session: its sign-in state, the connections of the routes, the marks of providers
// that must sign in again, and the one-line status. The only writer of SessionState; every other
// feature reads it through state() and changes it through these operations. GUI thread.
class Session : public QObject
{
    Q_OBJECT

public:
    explicit Session(QObject *parent = nullptr);

    const SessionState &state() const { return m_state; }
    bool isSignedIn() const { return std::holds_alternative<ClaudeAuth::Authenticated>(m_state.authState.get()); }

    // The window's one-line status, as every feature reports what it is doing.
    void showStatus(const QString &text);
    // A status that says the window is idle ("Ready", a list loaded): while the conversation on
    // screen waits for the user's answer, the status says that wait instead.
    void showIdleStatus(const QString &text);
    // Where the wait for the user's answer is read from (the window's requests, which lie above).
    void setWaitingStatusSource(std::function<std::optional<QString>()> source);
    // From now on a file of the application that cannot be saved is told once on the status line
    // (the save is retried meanwhile), and so is its first good save after that.
    void reportStoreFileSaves();

    void setAuthState(const ClaudeAuthState &state);
    void setAuthStatusNote(const QString &note);
    // The session list is being reloaded.
    void setRefreshing(bool refreshing);
    void setKimiConnected(bool connected);
    void setKimiModalConnected(bool connected);
    void setCodexConnection(bool connected, const QString &authModeDescription);
    void setCodexConnectionDetail(const QString &detail);

    // The providers that must sign in again; the detail last reported for a provider goes with its
    // mark (none: keep what was reported before).
    void markProviderNeedsAuth(AIProvider provider, const std::optional<QString> &detail = std::nullopt);
    void clearProviderNeedsAuth(AIProvider provider);
    // The pending request to sign a provider in again; none dismisses it.
    void setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &challenge);

    // Start-up has run (it runs once).
    bool isStarted() const { return m_state.initialized; }
    void markStarted();

    // A window holds its background one-shots (the model list's probes, thread titles: CLI runs the
    // first screen does not show) until its shell's first frame is drawn, so they do not compete with
    // the start for the machine. holdOneShots() says it does, releaseOneShots() lets them go
    // (oneShotsReleased()); a session whose window never holds them (a feature's tests) holds nothing.
    void holdOneShots();
    void releaseOneShots();
    bool holdsOneShots() const { return m_state.holdsOneShots; }

    // The window went back to signed out: the work in flight stops (signingOut()), then every
    // feature drops what it holds of the user's threads, runs and requests (signedOut()).
    void announceSignOut();

Q_SIGNALS:
    void oneShotsReleased();
    void signingOut();
    void signedOut();

private:
    SessionState m_state;
    std::function<std::optional<QString>()> m_waitingStatus;
};
