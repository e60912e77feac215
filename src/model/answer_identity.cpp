#include "model/answer_identity.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace AnswerIdentity {

namespace {

std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<QString> completionThreadKey(const std::optional<QString> &threadID,
    const std::optional<QString> &sessionID, const std::optional<QUuid> &composingContextID)
{
    if (const auto thread = nonBlank(threadID))
        return thread;
    if (const auto session = nonBlank(sessionID))
        return session;
    if (composingContextID)
        return composingContextID->toString(QUuid::WithoutBraces).toUpper();
    return std::nullopt;
}

QString messageIdentityKey(
    const std::optional<QString> &messageID, const std::optional<QString> &sessionID, const QString &text)
{
    if (const auto message = nonBlank(messageID))
        return u"assistant:"_s + *message;
    return sessionTextIdentityKey(sessionID, text);
}

QString sessionTextIdentityKey(const std::optional<QString> &sessionID, const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"session:"_s + nonBlank(sessionID).value_or(u"unknown-session"_s) + u"|sha256:"_s
        + QString::fromLatin1(digest);
}

} // namespace AnswerIdentity
