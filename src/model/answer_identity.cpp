#include "model/answer_identity.h"

#include "model/plain_text.h"
#include "model/uuid_text.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace AnswerIdentity {

std::optional<QString> completionThreadKey(const std::optional<QString> &threadID,
    const std::optional<QString> &sessionID, const std::optional<QUuid> &composingContextID)
{
    if (const auto thread = PlainText::nonBlankTrimmed(threadID))
        return thread;
    if (const auto session = PlainText::nonBlankTrimmed(sessionID))
        return session;
    if (composingContextID)
        return UuidText::text(*composingContextID);
    return std::nullopt;
}

QString messageIdentityKey(
    const std::optional<QString> &messageID, const std::optional<QString> &sessionID, const QString &text)
{
    if (const auto message = PlainText::nonBlankTrimmed(messageID))
        return u"assistant:"_s + *message;
    return sessionTextIdentityKey(sessionID, text);
}

QString sessionTextIdentityKey(const std::optional<QString> &sessionID, const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"session:"_s + PlainText::nonBlankTrimmed(sessionID).value_or(u"unknown-session"_s) + u"|sha256:"_s
        + QString::fromLatin1(digest);
}

} // namespace AnswerIdentity
