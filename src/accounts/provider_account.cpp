#include "accounts/provider_account.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// 36 characters of hexadecimal digits and dashes that read as a UUID: safe as one folder name.
bool isUuidText(const QString &text)
{
    if (text.size() != 36)
        return false;
    return !QUuid::fromString(text).isNull();
}

} // namespace

ProviderAccount ProviderAccount::primary(AccountProvider provider)
{
    return {
        .id = primaryAccountID(provider), .provider = provider, .nickname = {}, .addedAt = JsonDate::distantPast()
    };
}

ProviderAccount ProviderAccount::extra(AccountProvider provider, const QDateTime &now)
{
    return { .id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
        .provider = provider,
        .nickname = {},
        .addedAt = now.toUTC() };
}

QJsonObject ProviderAccount::toJson() const
{
    QJsonObject json{
        { u"id"_s, id },
        { u"provider"_s, rawValue(provider) },
        { u"addedAt"_s, JsonDate::encode(addedAt, JsonDateForm::SecondsSince2001) },
    };
    if (nickname)
        json.insert(u"nickname"_s, *nickname);
    return json;
}

Decoded<ProviderAccount> ProviderAccount::fromJson(const QJsonObject &json)
{
    JsonDecoder in(json);
    ProviderAccount account{
        .id = in.requiredString("id"_L1),
        .provider = in.requiredEnum<AccountProvider>("provider"_L1),
        .nickname = in.optionalString("nickname"_L1),
        .addedAt = in.requiredDate("addedAt"_L1, JsonDateForm::SecondsSince2001),
    };
    if (!in.failed() && !isUuidText(account.id))
        in.fail({ DecodeError::Kind::UnknownValue, u"id"_s });
    if (account.nickname) {
        account.nickname = account.nickname->trimmed();
        if (account.nickname->isEmpty())
            account.nickname.reset();
    }
    return in.result(std::move(account));
}
