#include "viewmodel/composer/provider_settings_controller.h"

#include "platform/clock.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/services.h"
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

ProviderSettingsController::ProviderSettingsController(WindowState &state, const Services &services,
    WindowOperations &operations, SettingsController &settings, AuthController &auth, QObject *window)
    : m_state(state)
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
    const SessionState &session = m_state.session;
    if (const QString remembered = session.lastProviderAuthDetailByProvider.value(provider); !remembered.isEmpty())
        return remembered;
    switch (provider) {
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        return {};
    case AIProvider::Claude:
        return session.authStatusNote.get();
    case AIProvider::Codex:
        return session.codexConnectionDetail.get();
    }
    return {};
}

void ProviderSettingsController::presentProviderAuthChallenge(
    AIProvider provider, ProviderAuthChallenge::Origin origin, const QString &detail, const QString &pendingPrompt)
{
    SessionState &session = m_state.session;
    m_auth.markProviderNeedsAuth(provider);
    if (!detail.trimmed().isEmpty())
        session.lastProviderAuthDetailByProvider.insert(provider, detail);
    if (std::optional<ProviderAuthChallenge> shown = session.providerAuthChallenge.get();
        shown && shown->provider == provider) {
        if (shown->pendingPrompt.isEmpty()) {
            shown->pendingPrompt = pendingPrompt;
            session.providerAuthChallenge.set(std::move(shown));
        }
        return;
    }
    session.providerAuthPollingTask.cancel();
    session.providerAuthPollingTask = TaskHandle();
    session.providerAuthChallenge.set(ProviderAuthChallenge{ .id = QUuid::createUuid(),
        .provider = provider,
        .origin = origin,
        .detail = detail,
        .pendingPrompt = pendingPrompt,
        .isAwaitingLogin = false,
        .statusNote = {},
        .errorNote = {} });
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
            m_state.session.isKimiModalConnected.set(true);
            m_auth.clearProviderNeedsAuth(AIProvider::KimiModal);
            m_state.preferences.availableModels.set(m_auth.mergedAvailableModels());
            m_state.session.statusText.set(u"Kimi K3 Modal connected"_s);
            if (done)
                done(std::nullopt);
        });
}

void ProviderSettingsController::disconnectKimiModal()
{
    PreferencesState &preferences = m_state.preferences;
    const bool wasSelected = providerForModelID(preferences.selectedModelID.get()) == AIProvider::KimiModal;
    BackgroundJob::detached([credentials = m_services.credentials] { credentials->deleteKimiModalCredentials(); });
    m_state.session.isKimiModalConnected.set(false);
    m_auth.clearProviderNeedsAuth(AIProvider::KimiModal);
    QList<ClaudeModelOption> models = preferences.availableModels.get();
    models.removeIf([](const ClaudeModelOption &model) { return model.id.startsWith(kimiModalModelPrefix); });
    preferences.availableModels.set(std::move(models));
    if (wasSelected)
        preferences.selectedModelID.set(modelAfterKimiModalDisconnect);
    m_state.session.statusText.set(u"Kimi K3 Modal disconnected"_s);
}
