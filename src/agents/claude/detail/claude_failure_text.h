#pragma once

#include <QString>

#include <optional>

// Tests on the texts of a finished `claude` attempt (its text, its error output, or both joined),
// from which the streaming run picks its retries and its final error. Each test lower-cases the
// text and looks for plain substrings.
namespace ClaudeCLIService {

// The trimmed text when it reports a missing or expired sign-in.
std::optional<QString> isAuthenticationFailureText(const QString &text);
bool isPartialMessagesFlagRejected(const QString &text);
bool isStreamJSONOutputRejected(const QString &text);
bool isInvalidThinkingSignatureError(const QString &text);
// Only an attempt that produced no text and reported no session can have been rejected for its
// permission prompt tool.
bool isPermissionBridgeRejected(
    const QString &combinedText, const QString &attemptText, const std::optional<QString> &sessionID);

// A model probe's output saying the model cannot be used (unknown, or not open to the account).
bool isUnsupportedModelText(const QString &text);
// The CLI's output saying it does not know the subcommand or an option.
bool isUnknownSubcommandOutput(const QString &text);

} // namespace ClaudeCLIService
