#include "viewmodel/session/session_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

SessionViewModel::SessionViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.session.authState.addListener([this] { Q_EMIT authStateChanged(); });
    m_state.session.authState.addListener([this] { Q_EMIT authMessageChanged(); });
    m_state.session.statusText.addListener([this] { Q_EMIT statusTextChanged(); });
    m_state.session.authStatusNote.addListener([this] { Q_EMIT authStatusNoteChanged(); });
    m_state.session.isRefreshing.addListener([this] { Q_EMIT isRefreshingChanged(); });
    m_state.session.isKimiConnected.addListener([this] { Q_EMIT isKimiConnectedChanged(); });
    m_state.session.isKimiModalConnected.addListener([this] { Q_EMIT isKimiModalConnectedChanged(); });
    m_state.session.isCodexConnected.addListener([this] { Q_EMIT isCodexConnectedChanged(); });
    m_state.session.codexAuthModeDescription.addListener([this] { Q_EMIT codexAuthModeDescriptionChanged(); });
    m_state.session.codexConnectionDetail.addListener([this] { Q_EMIT codexConnectionDetailChanged(); });
    m_state.session.providersNeedingAuth.addListener([this] { Q_EMIT providersNeedingAuthChanged(); });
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
        m_state.session.authState.get());
}

QString SessionViewModel::authMessage() const
{
    const ClaudeAuthState &state = m_state.session.authState.get();
    if (const auto *signedOut = std::get_if<ClaudeAuth::Unauthenticated>(&state))
        return signedOut->message;
    if (const auto *missing = std::get_if<ClaudeAuth::BinaryMissing>(&state))
        return missing->message;
    return {};
}

QString SessionViewModel::statusText() const
{
    const auto &v = m_state.session.statusText.get();
    return v;
}

void SessionViewModel::setStatusText(const QString &value)
{
    m_state.session.statusText.set(value);
}

QString SessionViewModel::authStatusNote() const
{
    const auto &v = m_state.session.authStatusNote.get();
    return v;
}

bool SessionViewModel::isRefreshing() const
{
    const auto &v = m_state.session.isRefreshing.get();
    return v;
}

bool SessionViewModel::isKimiConnected() const
{
    const auto &v = m_state.session.isKimiConnected.get();
    return v;
}

bool SessionViewModel::isKimiModalConnected() const
{
    const auto &v = m_state.session.isKimiModalConnected.get();
    return v;
}

bool SessionViewModel::isCodexConnected() const
{
    const auto &v = m_state.session.isCodexConnected.get();
    return v;
}

QString SessionViewModel::codexAuthModeDescription() const
{
    const auto &v = m_state.session.codexAuthModeDescription.get();
    return v;
}

QString SessionViewModel::codexConnectionDetail() const
{
    const auto &v = m_state.session.codexConnectionDetail.get();
    return v;
}

QStringList SessionViewModel::providersNeedingAuth() const
{
    const auto &v = m_state.session.providersNeedingAuth.get();
    return rawValues(v);
}
