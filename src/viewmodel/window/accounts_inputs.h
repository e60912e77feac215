#pragma once

class AuthController;
class ComposerController;
class ProviderSettingsController;
class Session;
class Settings;
class StartupController;
class Usage;

// What the window's accounts (sign-in challenges, provider keys, the usage figures the store keeps)
// read of one window and change in it. AppViewModel::accountsInputs() hands it out; it lives as
// long as the view model.
struct AccountsInputs {
    Session &session;
    AuthController &auth;
    StartupController &startup;
    ProviderSettingsController &providerSettings;
    Settings &settings;
    ComposerController &composer;
    const Usage &usage;
};
