#include "model/context_key.h"

#include "model/uuid_text.h"

namespace ContextKey {

namespace {

constexpr QLatin1StringView threadPrefix{ "thread:" };
constexpr QLatin1StringView draftPrefix{ "draft:" };

} // namespace

QString ofThread(const QString &threadID)
{
    return threadPrefix + threadID;
}

QString ofDraft(const QUuid &composingContextID)
{
    return draftPrefix + UuidText::text(composingContextID);
}

QString ofDraft(QStringView composingContextIDText)
{
    return draftPrefix + composingContextIDText.toString();
}

std::optional<QString> threadID(QStringView key)
{
    if (!key.startsWith(threadPrefix) || key.size() == threadPrefix.size())
        return std::nullopt;
    return key.sliced(threadPrefix.size()).toString();
}

std::optional<QUuid> composingContextID(QStringView key)
{
    if (!key.startsWith(draftPrefix))
        return std::nullopt;
    const QUuid id = QUuid::fromString(key.sliced(draftPrefix.size()));
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace ContextKey
