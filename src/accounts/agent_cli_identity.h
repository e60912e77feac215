#pragma once

#include "accounts/provider_account.h"
#include "accounts/provider_account_identity.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// What the agent CLIs' own files say of their login. The application reads these files and never
// writes a credential: it only seeds a new Claude account's .claude.json with the user's settings.
//
// A folder argument is the very path given to the CLI in CLAUDE_CONFIG_DIR or CODEX_HOME, or none
// for the CLI's default configuration (AccountFolders::defaultConfigDirectory). Nothing here fails:
// a missing, unreadable or malformed file means nobody is signed in. The functions read files;
// call them off the GUI thread.
namespace AgentCliIdentity {

// The key of the auth-claims object in a Codex ID token: the token issuer's API host and "/auth".
inline constexpr QLatin1StringView codexAuthClaimsKey{ "https://api.openai.com/auth" };

// Where the Claude CLI keeps its login for a configuration folder: <folder>/.credentials.json.
QString claudeCredentialsPath(const std::optional<QString> &configDirectory);
// Whether that login file is there (a regular file that is not empty). It is not read.
bool hasClaudeCredentials(const std::optional<QString> &configDirectory);

// Writes <accountFolder>/.claude.json unless something is there already: onboarding marked done,
// and the user's own settings ("mcpServers", "projects", "theme", "hasCompletedOnboarding",
// "lastOnboardingVersion", "installMethod", "autoUpdates") carried over from the default
// configuration's .claude.json. Nothing else of that file is copied. Readable by the user alone.
void seedClaudeConfigFile(const QString &accountFolder);

// The signed-in Claude user: the "oauthAccount" of the folder's .claude.json when it names an
// e-mail; else "Claude account" when the CLI's login file exists; else, for the default
// configuration, "API key" when the application's environment holds a key or token for the CLI
// (ClaudeCLIService::hasCredentialEnvironment); else none.
std::optional<ProviderAccountIdentity> readClaudeIdentity(const std::optional<QString> &configDirectory);

// The signed-in Codex user from the folder's auth.json: the claims of its ID token (e-mail, name,
// plan with capitalised words), else "API key" for an API-key login, else none. The key itself is
// not kept.
std::optional<ProviderAccountIdentity> readCodexIdentity(const std::optional<QString> &codexHome);

// The identity of an account, read through its own folder (the default one for a primary account).
std::optional<ProviderAccountIdentity> readAccountIdentity(const ProviderAccount &account);

// A digest of the login the CLI keeps for the account (Claude's credentials file, Codex's
// auth.json); empty when there is none. Every new login writes new tokens, so it changes even when
// the same user signs in again. Only the digest leaves this function.
QByteArray loginFingerprint(const ProviderAccount &account);

// The claims of a JSON Web Token (its second dot-separated piece, base64url); absent when there
// is no such piece or it is not a JSON object. The signature is not checked: the claims only label
// an account.
std::optional<QJsonObject> tokenClaims(const QString &token);

} // namespace AgentCliIdentity
