#include "agents/codex/codex_rate_limit_usage.h"

#include "json/json_access.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

// "free_workspace" reads "Free Workspace": underscores become blanks, each word capitalised.
QString planDisplayName(const QString &planType)
{
    QString name = planType;
    name.replace(u'_', u' ');
    bool wordStart = true;
    for (QChar &character : name) {
        character = wordStart ? character.toUpper() : character.toLower();
        wordStart = character.isSpace();
    }
    return name;
}

std::optional<QDateTime> dateFromEpochSeconds(const QJsonValue &value)
{
    const std::optional<double> seconds = JsonAccess::number(value);
    // Far beyond any reset time, and out of reach of the millisecond count.
    constexpr double limit = 9.0e15;
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(*seconds * 1000.0), Qt::UTC);
}

} // namespace

std::optional<CodexRateLimitWindow> parseRateLimitWindow(const QJsonValue &value)
{
    const QJsonObject window = value.toObject();
    const std::optional<qint64> used = JsonAccess::truncatedInteger(window.value("usedPercent"_L1));
    if (!value.isObject() || !used)
        return std::nullopt;
    return CodexRateLimitWindow{ *used, JsonAccess::truncatedInteger(window.value("windowDurationMins"_L1)),
        dateFromEpochSeconds(window.value("resetsAt"_L1)) };
}

std::optional<CodexRateLimitUsage> parseRateLimits(const QJsonObject &result)
{
    std::optional<QJsonObject> source = JsonAccess::object(result, "rateLimits"_L1);
    if (const auto byLimit = JsonAccess::object(result, "rateLimitsByLimitId"_L1)) {
        if (const auto codex = JsonAccess::object(*byLimit, "codex"_L1))
            source = codex;
    }
    if (!source)
        return std::nullopt;
    CodexRateLimitUsage usage;
    if (const std::optional<QString> planType = JsonAccess::string(*source, "planType"_L1))
        usage.planDisplayName = planDisplayName(*planType);
    usage.primary = parseRateLimitWindow(source->value("primary"_L1));
    usage.secondary = parseRateLimitWindow(source->value("secondary"_L1));
    usage.limitName = JsonAccess::string(*source, "limitName"_L1);
    return usage;
}

} // namespace CodexCLIService
