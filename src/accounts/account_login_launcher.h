#pragma once

#include "accounts/account_provider.h"

#include <QString>

#include <expected>
#include <optional>

// Opens an agent CLI's interactive login for a configuration folder (none for the CLI's default),
// the way the user finishes it: in a terminal window. Returns once the login was opened, or the
// sentence that says why it could not be and what to do; the login's outcome shows later in the
// CLI's files. Called on worker threads; may block briefly.
class AccountLoginLauncher
{
public:
    virtual ~AccountLoginLauncher() = default;

    virtual std::expected<void, QString> openLogin(
        AccountProvider provider, const std::optional<QString> &configDirectory)
        = 0;
};

// The real logins: `claude auth login` or `codex login` in the user's terminal emulator, with
// CLAUDE_CONFIG_DIR or CODEX_HOME set to the folder.
class TerminalAccountLogin final : public AccountLoginLauncher
{
public:
    std::expected<void, QString> openLogin(
        AccountProvider provider, const std::optional<QString> &configDirectory) override;
};
