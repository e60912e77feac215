#pragma once

#include "model/claude_effort.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class ComposerController;
class Usage;
class Threads;
class Session;
class AuthController;
struct StartupSignIn;
class PermissionRequestController;
class TranscriptSyncController;
class Runs;
class Settings;
class ThreadMetadata;
struct Services;
class Conversation;

// The window's start-up, once, when its content is first shown: the permission bridge's folders
// and change notification, the stored settings in a fixed order, the sidebar customizations and
// thread-metadata.json, the hosted routes' credentials, the model and effort, and then the answers
// of the Codex and Claude sign-in checks (asked for at once, beside the keychain) that lead to the
// first session list. Also the
// reaction to an account switch and the teardown of what would outlive the window.
class StartupController
{
public:
    StartupController(Session &session, const Conversation &conversation, const Services &services,
        ComposerController &composer, Usage &usage, Settings &settings, ThreadMetadata &metadata, Threads &threads,
        AuthController &auth, PermissionRequestController &permissions, TranscriptSyncController &transcripts,
        Runs &runs, QObject *window);
    ~StartupController();

    // The first call starts the window; every later call returns at once.
    void startUp();

    // The active account of a provider changed: re-check that provider, then ask for a usage
    // refresh once the running one has finished.
    enum class AccountProvider { Claude, Codex };
    void handleActiveAccountChanged(AccountProvider provider);

    // Stops what would otherwise outlive the window; called as the window goes away.
    void tearDown();

    // Bridge files last modified longer ago than this are swept at start-up.
    static constexpr std::chrono::hours staleBridgeFileAge{ 12 };

private:
    // The steps after the keychain answered, in their order.
    void finishStartUp(bool hasKimiKey, bool hasKimiModalCredentials, std::optional<ClaudeEffort> cliEffort);
    void awaitUsageRefreshThenRequest(int waits);

    Session &m_session;
    const Conversation &m_conversation;
    const Services &m_services;
    ComposerController &m_composer;
    Usage &m_usage;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    Threads &m_threads;
    AuthController &m_auth;
    PermissionRequestController &m_permissions;
    TranscriptSyncController &m_transcripts;
    Runs &m_runs;
    QObject *m_window;
    std::shared_ptr<StartupSignIn> m_signIn; // the start-up's sign-in, released once it may apply
};
