#include "viewmodel/composer/provider_settings_controller.h"

#include "platform/clock.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings_controller.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds usageRefreshInterval{ 4000 };
constexpr QLatin1StringView kimiModalModelPrefix{ "kimi-modal-" };
constexpr QLatin1StringView modelAfterKimiModalDisconnect{ "claude-sonnet-5-5" };

} // namespace

ProviderSettingsController::ProviderSettingsController(WindowState &state, Session &session, const Services &services,
    WindowOperations &operations, SettingsController &settings, AuthController &auth, QObject *window)
    : m_state(state)
    , m_session(session)
    , m_services(services)
    , m_operations(operations)
    , m_settings(settings)
    , m_auth(auth)
    , m_window(window)
{ }

AIProvider ProviderSettingsController::selectedModelProvider() const
{
    return providerForModelID(m_settings.selectedModelOption().id);
}

bool ProviderSettingsController::isSelectedModelReasoningEnabled() const
{
    const PreferencesState &preferences = m_state.preferences;
    return selectedModelProvider() == AIProvider::KimiModal ? preferences.isKimiModalReasoningEnabled.get()
                                                            : preferences.isKimiReasoningEnabled.get();
}

void ProviderSettingsController::setSelectedModelReasoningEnabled(bool enabled)
{
    PreferencesState &preferences = m_state.preferences;
    if (selectedModelProvider() == AIProvider::KimiModal)
        preferences.isKimiModalReasoningEnabled.set(enabled);
    else
        preferences.isKimiReasoningEnabled.set(enabled);
}

QString ProviderSettingsController::providerAuthDetail(AIProvider provider) const
{
    return m_auth.providerAuthDetail(provider);
}

void ProviderSettingsController::refreshUsageIfStale()
{
    std::optional<QDateTime> &last = m_state.usage.lastFreshUsageRefreshAt;
    const QDateTime now = m_services.clock->now();
    // A clock set back counts as recent too.
    if (last && last->msecsTo(now) < usageRefreshInterval.count())
        return;
    last = now;
    WindowOperations::call(m_operations.requestUsageRefresh, false, true);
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
            m_state.preferences.availableModels.set(m_auth.mergedAvailableModels());
            m_session.showStatus(u"Kimi K3 Modal connected"_s);
            if (done)
                done(std::nullopt);
        });
}

void ProviderSettingsController::disconnectKimiModal()
{
    PreferencesState &preferences = m_state.preferences;
    const bool wasSelected = providerForModelID(preferences.selectedModelID.get()) == AIProvider::KimiModal;
    BackgroundJob::detached([credentials = m_services.credentials] { credentials->deleteKimiModalCredentials(); });
    m_session.setKimiModalConnected(false);
    m_auth.clearProviderNeedsAuth(AIProvider::KimiModal);
    QList<ClaudeModelOption> models = preferences.availableModels.get();
    models.removeIf([](const ClaudeModelOption &model) { return model.id.startsWith(kimiModalModelPrefix); });
    preferences.availableModels.set(std::move(models));
    if (wasSelected)
        preferences.selectedModelID.set(modelAfterKimiModalDisconnect);
    m_session.showStatus(u"Kimi K3 Modal disconnected"_s);
}
