#include "viewmodel/composer/provider_settings_controller.h"

#include "platform/clock.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/usage/usage.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds usageRefreshInterval{ 4000 };
constexpr QLatin1StringView kimiModalModelPrefix{ "kimi-modal-" };
constexpr QLatin1StringView modelAfterKimiModalDisconnect{ "claude-sonnet-5-5" };

} // namespace

ProviderSettingsController::ProviderSettingsController(
    Session &session, const Services &services, Usage &usage, Settings &settings, AuthController &auth, QObject *window)
    : m_session(session)
    , m_services(services)
    , m_usage(usage)
    , m_settings(settings)
    , m_auth(auth)
    , m_window(window)
{ }

bool ProviderSettingsController::isSelectedModelReasoningEnabled() const
{
    return m_settings.isSelectedModelReasoningEnabled();
}

void ProviderSettingsController::setSelectedModelReasoningEnabled(bool enabled)
{
    m_settings.setSelectedModelReasoningEnabled(enabled);
}

QString ProviderSettingsController::providerAuthDetail(AIProvider provider) const
{
    return m_auth.providerAuthDetail(provider);
}

void ProviderSettingsController::requestSignIn(AIProvider provider)
{
    m_auth.presentProviderAuthChallenge(
        provider, ProviderAuthChallenge::Origin::ModelSelection, m_auth.providerAuthDetail(provider), QString());
}

void ProviderSettingsController::refreshUsageIfStale()
{
    m_usage.requestFreshRefreshUnlessRecent(usageRefreshInterval);
}

void ProviderSettingsController::saveKimiModalCredentials(
    const QString &tokenID, const QString &tokenSecret, std::function<void(std::optional<QString> error)> done)
{
    BackgroundJob::run(
        m_window,
        [credentials = m_services.credentials, tokenID, tokenSecret] {
            return credentials->saveKimiModalCredentials(tokenID, tokenSecret);
        },
        [this, done = std::move(done)](
            const std::expected<void, KimiModalCredentialStore::KimiModalCredentialError> &saved) {
            if (!saved) {
                if (done)
                    done(KimiModalCredentialStore::userMessage(saved.error()));
                return;
            }
            m_session.setKimiModalConnected(true);
            m_auth.clearProviderNeedsAuth(AIProvider::KimiModal);
            m_settings.refreshAvailableModels();
            m_session.showStatus(u"Kimi K3 Modal connected"_s);
            if (done)
                done(std::nullopt);
        });
}

void ProviderSettingsController::connectKimiCode(
    const QString &key, std::function<void(std::optional<QString> error)> done)
{
    BackgroundJob::run(
        m_window, [credentials = m_services.credentials, key] { return credentials->saveKimiAPIKey(key); },
        [this, done = std::move(done)](const std::expected<void, KimiCredentialStore::KimiCredentialError> &saved) {
            if (!saved) {
                if (done)
                    done(KimiCredentialStore::userMessage(saved.error()));
                return;
            }
            m_session.setKimiConnected(true);
            m_auth.clearProviderNeedsAuth(AIProvider::Kimi);
            m_settings.refreshAvailableModels();
            m_session.showStatus(u"Kimi Code connected"_s);
            if (done)
                done(std::nullopt);
        });
}

void ProviderSettingsController::disconnectKimiCode()
{
    const auto isKimiCode
        = [](const ClaudeModelOption &model) { return providerForModelID(model.id) == AIProvider::Kimi; };
    const bool wasSelected = providerForModelID(m_settings.state().selectedModelID.get()) == AIProvider::Kimi;
    BackgroundJob::detached([credentials = m_services.credentials] { credentials->deleteKimiAPIKey(); });
    m_session.setKimiConnected(false);
    m_auth.clearProviderNeedsAuth(AIProvider::Kimi);
    m_settings.removeAvailableModels(isKimiCode);
    if (wasSelected)
        m_settings.selectModel(modelAfterKimiModalDisconnect);
    m_session.showStatus(u"Kimi Code disconnected"_s);
}

void ProviderSettingsController::disconnectKimiModal()
{
    const bool wasSelected = providerForModelID(m_settings.state().selectedModelID.get()) == AIProvider::KimiModal;
    BackgroundJob::detached([credentials = m_services.credentials] { credentials->deleteKimiModalCredentials(); });
    m_session.setKimiModalConnected(false);
    m_auth.clearProviderNeedsAuth(AIProvider::KimiModal);
    m_settings.removeAvailableModels(
        [](const ClaudeModelOption &model) { return model.id.startsWith(kimiModalModelPrefix); });
    if (wasSelected)
        m_settings.selectModel(modelAfterKimiModalDisconnect);
    m_session.showStatus(u"Kimi K3 Modal disconnected"_s);
}
