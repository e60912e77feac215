#include "viewmodel/session/session_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/session/session.h"

using namespace FaceValues;

SessionViewModel::SessionViewModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_state(session.state())
{
    m_state.authState.addListener([this] { Q_EMIT authStateChanged(); });
    m_state.authState.addListener([this] { Q_EMIT authMessageChanged(); });
    m_state.statusText.addListener([this] { Q_EMIT statusTextChanged(); });
    m_state.authStatusNote.addListener([this] { Q_EMIT authStatusNoteChanged(); });
    m_state.isRefreshing.addListener([this] { Q_EMIT isRefreshingChanged(); });
    m_state.isKimiConnected.addListener([this] { Q_EMIT isKimiConnectedChanged(); });
    m_state.isKimiModalConnected.addListener([this] { Q_EMIT isKimiModalConnectedChanged(); });
    m_state.isCodexConnected.addListener([this] { Q_EMIT isCodexConnectedChanged(); });
    m_state.codexAuthModeDescription.addListener([this] { Q_EMIT codexAuthModeDescriptionChanged(); });
    m_state.codexConnectionDetail.addListener([this] { Q_EMIT codexConnectionDetailChanged(); });
    m_state.providersNeedingAuth.addListener([this] { Q_EMIT providersNeedingAuthChanged(); });
    m_state.providerAuthChallenge.addListener([this] { Q_EMIT providerAuthChallengeChanged(); });
}

SessionViewModel::AuthState SessionViewModel::authState() const
{
    return std::visit(
        [](const auto &state) {
            using State = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<State, ClaudeAuth::Unauthenticated>)
                return AuthState::Unauthenticated;
            else if constexpr (std::is_same_v<State, ClaudeAuth::BinaryMissing>)
                return AuthState::BinaryMissing;
            else if constexpr (std::is_same_v<State, ClaudeAuth::Authenticated>)
                return AuthState::Authenticated;
            else
                return AuthState::Checking;
        },
        m_state.authState.get());
}

QString SessionViewModel::authMessage() const
{
    const ClaudeAuthState &state = m_state.authState.get();
    if (const auto *signedOut = std::get_if<ClaudeAuth::Unauthenticated>(&state))
        return signedOut->message;
    if (const auto *missing = std::get_if<ClaudeAuth::BinaryMissing>(&state))
        return missing->message;
    return {};
}

QString SessionViewModel::statusText() const
{
    const auto &v = m_state.statusText.get();
    return v;
}

void SessionViewModel::setStatusText(const QString &value)
{
    m_session.showStatus(value);
}

QString SessionViewModel::authStatusNote() const
{
    const auto &v = m_state.authStatusNote.get();
    return v;
}

bool SessionViewModel::isRefreshing() const
{
    const auto &v = m_state.isRefreshing.get();
    return v;
}

bool SessionViewModel::isKimiConnected() const
{
    const auto &v = m_state.isKimiConnected.get();
    return v;
}

bool SessionViewModel::isKimiModalConnected() const
{
    const auto &v = m_state.isKimiModalConnected.get();
    return v;
}

bool SessionViewModel::isCodexConnected() const
{
    const auto &v = m_state.isCodexConnected.get();
    return v;
}

QString SessionViewModel::codexAuthModeDescription() const
{
    const auto &v = m_state.codexAuthModeDescription.get();
    return v;
}

QString SessionViewModel::codexConnectionDetail() const
{
    const auto &v = m_state.codexConnectionDetail.get();
    return v;
}

QStringList SessionViewModel::providersNeedingAuth() const
{
    const auto &v = m_state.providersNeedingAuth.get();
    return rawValues(v);
}
