#pragma once

#include "model/ai_provider.h"
#include "model/provider_auth_challenge.h"

#include <QString>

#include <functional>
#include <optional>

class Usage;
class Session;
class AuthController;
class QObject;
class Settings;
struct Services;

// What the controls beside the composer change about the providers: the reasoning switch of the
// selected model's route, the throttled usage refresh, and connecting or disconnecting Kimi K3 Modal. Keychain work
// runs on a worker thread. No state of its own; GUI thread.
class ProviderSettingsController
{
public:
    ProviderSettingsController(Session &session, const Services &services, Usage &usage, Settings &settings,
        AuthController &auth, QObject *window);

    // The Kimi K3 Modal route's switch while its model is selected, the Kimi Code switch otherwise.
    bool isSelectedModelReasoningEnabled() const;
    void setSelectedModelReasoningEnabled(bool enabled);

    // The detail the sign-in challenge of a provider shows (AuthController::providerAuthDetail).
    QString providerAuthDetail(AIProvider provider) const;

    // The provider's sign-in challenge, raised from the model selection (a model of a provider that
    // must sign in was picked).
    void requestSignIn(AIProvider provider);

    // A fresh usage refresh, at most one per 4 s.
    void refreshUsageIfStale();

    // Stores the pair in the background; `done` gets the error's sentence, or none once the route
    // is connected ("Kimi K3 Modal connected").
    void saveKimiModalCredentials(
        const QString &tokenID, const QString &tokenSecret, std::function<void(std::optional<QString> error)> done);
    // Stores the Kimi Code key in the background; `done` gets the error's sentence, or none once
    // Kimi Code is connected ("Kimi Code connected").
    void connectKimiCode(const QString &key, std::function<void(std::optional<QString> error)> done);
    // Removes the Kimi Code key and its models; a selected Kimi Code model gives way to the default
    // Claude model.
    void disconnectKimiCode();
    // Removes the pair and the route's models; a selected Kimi K3 Modal model gives way to the
    // default Claude model.
    void disconnectKimiModal();

private:
    Session &m_session;
    const Services &m_services;
    Usage &m_usage;
    Settings &m_settings;
    AuthController &m_auth;
    QObject *m_window;
};
