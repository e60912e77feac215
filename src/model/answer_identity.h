#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The names under which a finished answer is announced, so that the sound cue and the completion
// notification announce each answer once, whichever path (the run's end, or the transcript read
// afterwards) sees it first. "Blank" means empty after trimming white space and line breaks.
namespace AnswerIdentity {

// The key of the thread an answer belongs to: the thread id, else the session id (both trimmed,
// when not blank), else the composing context's upper-case UUID; absent without any.
std::optional<QString> completionThreadKey(const std::optional<QString> &threadID,
    const std::optional<QString> &sessionID, const std::optional<QUuid> &composingContextID);

// "assistant:<message id>" (trimmed) when the message id is not blank; otherwise
// sessionTextIdentityKey of the session id and the text.
QString messageIdentityKey(
    const std::optional<QString> &messageID, const std::optional<QString> &sessionID, const QString &text);

// "session:<session id or unknown-session>|sha256:<64 lower-case hex digits of the SHA-256 of the
// text's UTF-8 bytes>". The text is hashed as given, not trimmed.
QString sessionTextIdentityKey(const std::optional<QString> &sessionID, const QString &text);

} // namespace AnswerIdentity
