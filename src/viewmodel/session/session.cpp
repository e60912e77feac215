#include "viewmodel/session/session.h"

#include "platform/store_file_status.h"

#include <QFileInfo>

Session::Session(QObject *parent)
    : QObject(parent)
{ }

void Session::showStatus(const QString &text)
{
    m_state.statusText.set(text);
}

void Session::showIdleStatus(const QString &text)
{
    const std::optional<QString> waiting = m_waitingStatus ? m_waitingStatus() : std::nullopt;
    m_state.statusText.set(waiting.value_or(text));
}

void Session::setWaitingStatusSource(std::function<std::optional<QString>()> source)
{
    m_waitingStatus = std::move(source);
}

void Session::setAuthState(const ClaudeAuthState &state)
{
    m_state.authState.set(state);
}

void Session::setAuthStatusNote(const QString &note)
{
    m_state.authStatusNote.set(note);
}

void Session::setRefreshing(bool refreshing)
{
    m_state.isRefreshing.set(refreshing);
}

void Session::setKimiConnected(bool connected)
{
    m_state.isKimiConnected.set(connected);
}

void Session::setKimiModalConnected(bool connected)
{
    m_state.isKimiModalConnected.set(connected);
}

void Session::setCodexConnection(bool connected, const QString &authModeDescription)
{
    m_state.isCodexConnected.set(connected);
    m_state.codexAuthModeDescription.set(authModeDescription);
}

void Session::setCodexConnectionDetail(const QString &detail)
{
    m_state.codexConnectionDetail.set(detail);
}

void Session::markProviderNeedsAuth(AIProvider provider, const std::optional<QString> &detail)
{
    if (detail && !detail->trimmed().isEmpty())
        m_state.lastProviderAuthDetailByProvider.insert(provider, *detail);
    if (!m_state.providersNeedingAuth.get().contains(provider))
        m_state.providersNeedingAuth.modify([provider](QSet<AIProvider> &set) { set.insert(provider); });
}

void Session::clearProviderNeedsAuth(AIProvider provider)
{
    m_state.lastProviderAuthDetailByProvider.remove(provider);
    if (m_state.providersNeedingAuth.get().contains(provider))
        m_state.providersNeedingAuth.modify([provider](QSet<AIProvider> &set) { set.remove(provider); });
}

void Session::setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &challenge)
{
    m_state.providerAuthChallenge.set(challenge);
}

void Session::reportStoreFileSaves()
{
    connect(&StoreFileStatus::instance(), &StoreFileStatus::saveFailed, this,
        [this](const QString &, const QString &message) { showStatus(message); });
    connect(&StoreFileStatus::instance(), &StoreFileStatus::saveRecovered, this, [this](const QString &path) {
        showStatus(QStringLiteral("The file %1 is saved again.").arg(QFileInfo(path).fileName()));
    });
}

void Session::markStarted()
{
    m_state.initialized = true;
}

void Session::holdOneShots()
{
    m_state.holdsOneShots = true;
}

void Session::releaseOneShots()
{
    if (!std::exchange(m_state.holdsOneShots, false))
        return;
    Q_EMIT oneShotsReleased();
}

void Session::announceSignOut()
{
    Q_EMIT signingOut();
    Q_EMIT signedOut();
}
