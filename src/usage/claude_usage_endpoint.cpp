#include "usage/claude_usage_endpoint.h"

#include "json/json_access.h"
#include "platform/preferences.h"
#include "platform/regular_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

int clampedPercent(double value)
{
    return int(std::clamp(std::round(value), 0.0, 100.0));
}

// The window object under a key; a missing key, null or any other kind of value is none.
std::optional<QJsonObject> windowObject(const QJsonObject &answer, QLatin1StringView key)
{
    const QJsonValue value = answer.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

} // namespace

namespace ClaudeUsageEndpoint {

QString credentialServiceName(const std::optional<QString> &configDirectory)
{
    const QString base = u"Claude Code-credentials"_s;
    if (!configDirectory)
        return base;
    const QByteArray digest = QCryptographicHash::hash(configDirectory->toUtf8(), QCryptographicHash::Sha256);
    return base + u'-' + QString::fromLatin1(digest.toHex().left(8));
}

QString credentialsFilePath(const std::optional<QString> &configDirectory)
{
    const QString folder = configDirectory ? *configDirectory : QDir::homePath() + u"/.claude"_s;
    return folder + u"/.credentials.json"_s;
}

std::optional<Credentials> readCredentials(const std::optional<QString> &configDirectory)
{
    QFile file;
    if (!RegularFile::openForReading(file, credentialsFilePath(configDirectory)))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseCredentials(content);
}

std::optional<Credentials> parseCredentials(QByteArrayView fileContent)
{
    const QByteArray trimmed = fileContent.toByteArray().trimmed();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue oauth = document.object().value("claudeAiOauth"_L1);
    if (!oauth.isObject())
        return std::nullopt;
    const QJsonObject fields = oauth.toObject();
    const auto token = JsonAccess::string(fields, "accessToken"_L1);
    if (!token || token->isEmpty())
        return std::nullopt;
    return Credentials{ *token, JsonAccess::string(fields, "subscriptionType"_L1),
        JsonAccess::string(fields, "rateLimitTier"_L1) };
}

std::optional<QUrl> usageUrl(const QString &baseAddress)
{
    QUrl url(baseAddress.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    const bool loopback = host == "localhost"_L1 || QHostAddress(host).isLoopback();
    if (scheme != "https"_L1 && !(scheme == "http"_L1 && loopback))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + usagePath);
    return url;
}

QString configuredBaseAddress()
{
    const QString base = Preferences::instance().value(Preferences::claudeUsageBaseAddress).trimmed();
    return base.isEmpty() ? QString(defaultBaseAddress) : base;
}

QNetworkRequest makeRequest(const QUrl &url, const QString &accessToken)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(20'000);
    // A redirect is an answer like any other (not 200: unavailable), so the token never follows
    // one to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    request.setRawHeader("Accept", "application/json");
    return request;
}

std::optional<int> utilizationPercent(const QJsonValue &value)
{
    if (value.isDouble())
        return clampedPercent(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        // "nan" and "inf" read as numbers but are no percentage.
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return clampedPercent(number);
    }
    return std::nullopt;
}

bool isAuthFailureBody(QByteArrayView body)
{
    if (!QUtf8StringView(body).isValidUtf8())
        return false;
    const QString text = QString::fromUtf8(body).toLower();
    for (const auto phrase : { "unauthorized"_L1, "invalid_token"_L1, "invalid token"_L1, "token expired"_L1,
             "expired token"_L1, "forbidden"_L1 }) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

std::optional<QDateTime> parseResetTime(const QJsonValue &value)
{
    static const QRegularExpression internetDateTime(
        u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"_s);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || !internetDateTime.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

Result classifyResponse(int httpStatus, QByteArrayView body, const ClaudePlan &plan)
{
    if (httpStatus == 401 || httpStatus == 403)
        return AuthInvalid{};
    if (httpStatus != 200)
        return isAuthFailureBody(body) ? Result(AuthInvalid{}) : Result(Unavailable{});

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Unavailable{};
    const QJsonObject answer = document.object();
    if (!answer.contains("five_hour"_L1) && !answer.contains("seven_day"_L1))
        return Unavailable{};
    const auto fiveHour = windowObject(answer, "five_hour"_L1);
    const auto sevenDay = windowObject(answer, "seven_day"_L1);

    Snapshot snapshot;
    snapshot.plan = plan;
    if (fiveHour) {
        const auto percent = utilizationPercent(fiveHour->value("utilization"_L1));
        if (!percent)
            return Unavailable{};
        snapshot.sessionPercent = *percent;
        snapshot.sessionResetTime = parseResetTime(fiveHour->value("resets_at"_L1));
    }
    if (sevenDay) {
        const auto percent = utilizationPercent(sevenDay->value("utilization"_L1));
        if (!percent)
            return Unavailable{};
        snapshot.weeklyPercent = *percent;
        snapshot.weeklyResetTime = parseResetTime(sevenDay->value("resets_at"_L1));
    }
    snapshot.hasActiveSessionWindow = fiveHour.has_value();
    return Success{ snapshot };
}

} // namespace ClaudeUsageEndpoint
