#include "viewmodel/accounts/provider_auth_challenge_view_model.h"

#include "model/uuid_text.h"

using namespace Qt::StringLiterals;

void ProviderAuthChallengeViewModel::setChallenge(const std::optional<ProviderAuthChallenge> &challenge)
{
    if (m_challenge == challenge)
        return;
    // The sheet's own error belongs to the challenge it was typed for.
    if (!challenge || !m_challenge || challenge->id != m_challenge->id)
        m_localError.clear();
    m_challenge = challenge;
    Q_EMIT changed();
}

void ProviderAuthChallengeViewModel::setAlternativeLabel(const std::optional<QString> &label)
{
    if (m_alternativeLabel == label)
        return;
    m_alternativeLabel = label;
    Q_EMIT changed();
}

QString ProviderAuthChallengeViewModel::challengeID() const
{
    return m_challenge ? UuidText::text(m_challenge->id) : QString();
}

QString ProviderAuthChallengeViewModel::providerName() const
{
    return m_challenge ? rawValue(m_challenge->provider) : QString();
}

QString ProviderAuthChallengeViewModel::title() const
{
    if (!m_challenge)
        return {};
    const QString name = providerDisplayName(m_challenge->provider);
    switch (m_challenge->origin) {
    case ProviderAuthChallenge::Origin::Send:
        return name + u" needs you to sign in again"_s;
    case ProviderAuthChallenge::Origin::ModelSelection:
        return u"Sign in to use "_s + name;
    case ProviderAuthChallenge::Origin::Session:
        return name + u" is signed out"_s;
    }
    return {};
}

QString ProviderAuthChallengeViewModel::subtitle() const
{
    if (!m_challenge)
        return {};
    switch (m_challenge->origin) {
    case ProviderAuthChallenge::Origin::Send:
        return u"Your message didn’t go out. Your threads and your other models are untouched — sign back in and send it again."_s;
    case ProviderAuthChallenge::Origin::ModelSelection:
        return u"Connect "_s + providerDisplayName(m_challenge->provider)
            + u" to send with its models. Whatever you were using still works."_s;
    case ProviderAuthChallenge::Origin::Session:
        return u"Sign back in whenever you like. Nothing else in Corvane is affected."_s;
    }
    return {};
}

QString ProviderAuthChallengeViewModel::detailLabel() const
{
    return m_challenge ? u"What "_s + providerDisplayName(m_challenge->provider) + u" said"_s : QString();
}

QString ProviderAuthChallengeViewModel::errorText() const
{
    if (!m_localError.isEmpty())
        return m_localError;
    return m_challenge ? m_challenge->errorNote : QString();
}

QString ProviderAuthChallengeViewModel::primaryLabel() const
{
    if (!m_challenge)
        return {};
    switch (m_challenge->provider) {
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        return u"Connect"_s;
    case AIProvider::Claude:
        return m_challenge->isAwaitingLogin ? u"Waiting…"_s : u"Open Claude login"_s;
    case AIProvider::Codex:
        return m_challenge->isAwaitingLogin ? u"Waiting…"_s : u"Open Codex login"_s;
    }
    return {};
}

bool ProviderAuthChallengeViewModel::canSubmit(
    const QString &kimiKey, const QString &tokenID, const QString &tokenSecret) const
{
    if (!m_challenge)
        return false;
    switch (m_challenge->provider) {
    case AIProvider::Kimi:
        return !kimiKey.trimmed().isEmpty();
    case AIProvider::KimiModal:
        return !tokenID.trimmed().isEmpty() && !tokenSecret.trimmed().isEmpty();
    case AIProvider::Claude:
    case AIProvider::Codex:
        return !m_challenge->isAwaitingLogin;
    }
    return false;
}

void ProviderAuthChallengeViewModel::submit(const QString &kimiKey, const QString &tokenID, const QString &tokenSecret)
{
    if (!canSubmit(kimiKey, tokenID, tokenSecret))
        return;
    setLocalError(QString());
    switch (m_challenge->provider) {
    case AIProvider::Kimi:
        return submitKimiKey(kimiKey);
    case AIProvider::KimiModal:
        return submitModalTokens(tokenID, tokenSecret);
    case AIProvider::Claude:
    case AIProvider::Codex:
        Q_EMIT openLoginRequested();
        return;
    }
}

void ProviderAuthChallengeViewModel::submitKimiKey(const QString &key)
{
    if (m_challenge && m_challenge->provider == AIProvider::Kimi)
        Q_EMIT kimiConnectRequested(key);
}

void ProviderAuthChallengeViewModel::submitModalTokens(const QString &tokenID, const QString &tokenSecret)
{
    if (m_challenge && m_challenge->provider == AIProvider::KimiModal)
        Q_EMIT modalSaveRequested(tokenID, tokenSecret);
}

void ProviderAuthChallengeViewModel::finishSave(const QString &error)
{
    setLocalError(error);
    if (error.isEmpty())
        Q_EMIT saved();
}

void ProviderAuthChallengeViewModel::setLocalError(const QString &error)
{
    if (m_localError == error)
        return;
    m_localError = error;
    Q_EMIT changed();
}

void ProviderAuthChallengeViewModel::useAlternative()
{
    if (m_alternativeLabel)
        Q_EMIT alternativeRequested();
}

void ProviderAuthChallengeViewModel::notNow()
{
    Q_EMIT dismissRequested();
}

void ProviderAuthChallengeViewModel::sheetClosed(const QString &challengeID)
{
    if (m_challenge && this->challengeID() == challengeID)
        Q_EMIT dismissRequested();
}
