#pragma once

class AuthController;
class ComposerController;
class ProviderSettingsController;
class Session;
class Settings;
class StartupController;
class Usage;

// What the window's accounts (sign-in challenges, provider keys, the switch on a usage limit) read
// of one window and change in it. `session.accountSwitchOnLimit` is the hook the accounts fill
// while they live. AppViewModel::accountsInputs() hands it out; it lives as long as the view model.
struct AccountsInputs {
    Session &session;
    AuthController &auth;
    StartupController &startup;
    ProviderSettingsController &providerSettings;
    Settings &settings;
    ComposerController &composer;
    const Usage &usage;
};
