#pragma once

#include "model/claude_plan.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The provider's account usage endpoint: how much of the signed-in Claude account's five-hour and
// seven-day windows is used. The request carries the OAuth access token that the Claude Code CLI
// keeps in its credentials file; the token is read for one request and never stored, logged or
// shown.
namespace ClaudeUsageEndpoint {

// The API's default base address (Preferences::claudeUsageBaseAddress names another). Only an https
// address is used, or an http one on the loopback interface (for tests): the token never travels in
// the clear.
inline constexpr QLatin1StringView defaultBaseAddress{ "https://api.anthropic.com" };
inline constexpr QLatin1StringView usagePath{ "/api/oauth/usage" };

// One usable answer of the endpoint.
struct Snapshot {
    int sessionPercent = 0; // 0...100 of the five-hour window
    int weeklyPercent = 0; // 0...100 of the seven-day window
    bool hasActiveSessionWindow = false; // the answer held a five-hour window
    std::optional<QDateTime> sessionResetTime;
    std::optional<QDateTime> weeklyResetTime;
    ClaudePlan plan; // from the credentials
    bool operator==(const Snapshot &) const = default;
};

struct Success {
    Snapshot snapshot;
    bool operator==(const Success &) const = default;
};
// The endpoint refused the stored sign-in.
struct AuthInvalid {
    bool operator==(const AuthInvalid &) const = default;
};
// Anything else: no token, no network, an unexpected status or an unreadable answer.
struct Unavailable {
    bool operator==(const Unavailable &) const = default;
};
using Result = std::variant<Success, AuthInvalid, Unavailable>;

// What the CLI's credentials file holds. Holds a secret: never log, show or store it.
struct Credentials {
    QString accessToken;
    std::optional<QString> subscriptionType;
    std::optional<QString> rateLimitTier;
};

// The key under which an account's answers are cached: "Claude Code-credentials", followed for an
// account with its own configuration folder by "-" and the first 8 hexadecimal digits of the
// SHA-256 of the folder's path.
QString credentialServiceName(const std::optional<QString> &configDirectory);

// The CLI's credentials file: ".credentials.json" in the configuration folder, or in ~/.claude
// when no folder is given.
QString credentialsFilePath(const std::optional<QString> &configDirectory);

// The credentials in the file; nothing when it is missing, unreadable, not the expected JSON or
// without a non-empty access token. Reads the file on the calling thread.
std::optional<Credentials> readCredentials(const std::optional<QString> &configDirectory);
std::optional<Credentials> parseCredentials(QByteArrayView fileContent);

// The usage address for a base address: the base followed by the usage path. Nothing when the
// base is not an absolute https address, or an http address of a loopback host, without user
// information, query or fragment.
std::optional<QUrl> usageUrl(const QString &baseAddress);
// The base address from the setting, the default when it is unset or blank.
QString configuredBaseAddress();

// The GET request of the usage, with the bearer token, the beta header and a 20 s time-out.
QNetworkRequest makeRequest(const QUrl &url, const QString &accessToken);

// A "utilization" value as a whole percent, 0...100: a number (rounded half away from zero), or a
// string holding a decimal number; nothing for anything else.
std::optional<int> utilizationPercent(const QJsonValue &value);

// Whether the body of an error answer says that the token was refused ("unauthorized", "invalid
// token", "token expired", "forbidden", ... in any letter case).
bool isAuthFailureBody(QByteArrayView body);

// An "resets_at" date: an ISO 8601 internet date-time, with or without fractional seconds.
std::optional<QDateTime> parseResetTime(const QJsonValue &value);

// The result of one answer: its HTTP status and body, with the plan of the credentials used.
Result classifyResponse(int httpStatus, QByteArrayView body, const ClaudePlan &plan);

} // namespace ClaudeUsageEndpoint
