#pragma once

#include "model/provider_auth_challenge.h"

#include <QObject>
#include <QString>

#include <optional>

// What the re-authentication sheet shows of the window's challenge, and what the user asks of it.
// The window sets the challenge (and the model it may offer instead) and answers the requests: it
// opens the login, stores the Kimi credentials and reports back through finishSave(), switches the
// model, or ends the challenge. Typed keys and tokens pass through the requests only, never kept.
class ProviderAuthChallengeViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasChallenge READ hasChallenge NOTIFY changed)
    Q_PROPERTY(QString challengeId READ challengeID NOTIFY changed)
    Q_PROPERTY(QString provider READ providerName NOTIFY changed) // "claude", "kimi", "kimi-modal", "codex"
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(QString detailLabel READ detailLabel NOTIFY changed) // "What Claude said"
    Q_PROPERTY(bool isAwaitingLogin READ isAwaitingLogin NOTIFY changed)
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed) // the sheet's own error, else the challenge's
    Q_PROPERTY(QString alternativeLabel READ alternativeLabel NOTIFY changed) // "" offers no switch
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)

public:
    using QObject::QObject;

    void setChallenge(const std::optional<ProviderAuthChallenge> &challenge);
    // The model the sheet offers instead ("Use <label>"); none offers nothing.
    void setAlternativeLabel(const std::optional<QString> &label);

    bool hasChallenge() const { return m_challenge.has_value(); }
    QString challengeID() const;
    QString providerName() const;
    QString title() const;
    QString subtitle() const;
    QString detail() const { return m_challenge ? m_challenge->detail : QString(); }
    bool hasDetail() const { return !detail().trimmed().isEmpty(); }
    QString detailLabel() const;
    bool isAwaitingLogin() const { return m_challenge && m_challenge->isAwaitingLogin; }
    QString statusNote() const { return m_challenge ? m_challenge->statusNote : QString(); }
    QString errorText() const;
    QString alternativeLabel() const { return m_alternativeLabel.value_or(QString()); }
    QString primaryLabel() const;

    // Whether the primary button may be pressed with what is typed.
    Q_INVOKABLE bool canSubmit(const QString &kimiKey, const QString &tokenID, const QString &tokenSecret) const;
    // The primary button: clears the sheet's error, then asks for the provider's way back in.
    Q_INVOKABLE void submit(const QString &kimiKey, const QString &tokenID, const QString &tokenSecret);
    // Return in a credential field: the same request, without clearing the error first.
    Q_INVOKABLE void submitKimiKey(const QString &key);
    Q_INVOKABLE void submitModalTokens(const QString &tokenID, const QString &tokenSecret);
    // The window's answer to a save: an error shows in the sheet; success empties its fields.
    Q_INVOKABLE void finishSave(const QString &error);
    Q_INVOKABLE void useAlternative();
    Q_INVOKABLE void notNow();
    // The sheet went away: a challenge it was opened for that is still set ends.
    Q_INVOKABLE void sheetClosed(const QString &challengeID);

Q_SIGNALS:
    void changed();
    void openLoginRequested();
    void kimiConnectRequested(const QString &key);
    void modalSaveRequested(const QString &tokenID, const QString &tokenSecret);
    void alternativeRequested();
    void dismissRequested();
    // A save succeeded: the sheet empties its fields.
    void saved();

private:
    void setLocalError(const QString &error);

    std::optional<ProviderAuthChallenge> m_challenge;
    std::optional<QString> m_alternativeLabel;
    QString m_localError;
};
