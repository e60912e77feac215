#pragma once

#include "accounts/provider_account_usage.h"
#include "model/provider_usage_window.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A usage figure of one account as the usage loaders hand it over: its windows and plan.
struct AccountUsageReading {
    QList<ProviderUsageWindow> windows;
    std::optional<QString> plan;
    // The figures come from the provider (the Claude usage endpoint, the Codex rate limits); false
    // for an estimate made from the local logs, which is never filed under an account.
    bool measured = true;

    bool operator==(const AccountUsageReading &) const = default;

    ProviderAccountUsage fetchedAt(const QDateTime &time) const { return { windows, plan, time }; }
};

// The answer of the Claude usage request for one configuration folder.
struct ClaudeAccountUsage {
    std::optional<AccountUsageReading> usage;
    bool authInvalid = false; // the request was refused because the login is no longer valid

    bool operator==(const ClaudeAccountUsage &) const = default;
};

// Where the account store gets the usage of an account that is not active: the Claude usage
// request and the Codex rate-limit probe, each run with the account's configuration folder (none
// for the CLI's default). Called on worker threads, several at once; each call may block for as
// long as its request or probe takes and must end within its own time limit.
class AccountUsageSource
{
public:
    virtual ~AccountUsageSource() = default;

    virtual ClaudeAccountUsage claudeUsage(const std::optional<QString> &configDirectory) = 0;
    // Absent when the probe failed or timed out.
    virtual std::optional<AccountUsageReading> codexUsage(const std::optional<QString> &codexHome) = 0;
};
