#include "model/usage_token_terrain_payload.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first failure of a strict read, in field order; nothing is read past it.
class StrictReader
{
public:
    explicit StrictReader(const QJsonObject &json)
        : m_json(json)
    { }

    QString string(QLatin1StringView key)
    {
        const QJsonValue value = take(key);
        if (!m_error && !value.isString())
            fail(DecodeError::Kind::WrongType, key);
        return value.toString();
    }
    qint64 integer(QLatin1StringView key)
    {
        const QJsonValue value = take(key);
        const double raw = value.toDouble();
        // A JSON integer: a number without a fraction inside the 64-bit range.
        if (!m_error && (!value.isDouble() || !std::isfinite(raw) || raw != std::trunc(raw) || std::fabs(raw) > 9.2e18))
            fail(DecodeError::Kind::WrongType, key);
        return m_error ? 0 : value.toInteger(qint64(raw));
    }
    double number(QLatin1StringView key)
    {
        const QJsonValue value = take(key);
        if (!m_error && !value.isDouble())
            fail(DecodeError::Kind::WrongType, key);
        return value.toDouble();
    }
    QJsonArray array(QLatin1StringView key)
    {
        const QJsonValue value = take(key);
        if (!m_error && !value.isArray())
            fail(DecodeError::Kind::WrongType, key);
        return value.toArray();
    }

    template <typename T> Decoded<T> result(T value) const
    {
        if (m_error)
            return std::unexpected(*m_error);
        return value;
    }
    void fail(DecodeError::Kind kind, const QString &path)
    {
        if (!m_error)
            m_error = DecodeError{ kind, path };
    }
    bool failed() const { return m_error.has_value(); }

private:
    // The value of a key, absent or null failing as missing.
    QJsonValue take(QLatin1StringView key)
    {
        if (m_error)
            return {};
        const QJsonValue value = m_json.value(key);
        if (value.isUndefined() || value.isNull())
            fail(DecodeError::Kind::Missing, key);
        return value;
    }

    QJsonObject m_json;
    std::optional<DecodeError> m_error;
};

} // namespace

QJsonObject UsageTokenTerrainPeak::toJson() const
{
    return QJsonObject{
        { "id"_L1, id },
        { "title"_L1, title },
        { "messageCount"_L1, messageCount },
        { "estimatedTokens"_L1, estimatedTokens },
        { "displayLabel"_L1, displayLabel },
        { "normalizedValue"_L1, normalizedValue },
        { "centerX"_L1, centerX },
        { "centerZ"_L1, centerZ },
        { "spreadX"_L1, spreadX },
        { "spreadZ"_L1, spreadZ },
        { "amplitude"_L1, amplitude },
    };
}

Decoded<UsageTokenTerrainPeak> UsageTokenTerrainPeak::fromJson(const QJsonObject &json)
{
    StrictReader in(json);
    UsageTokenTerrainPeak peak;
    peak.id = in.string("id"_L1);
    peak.title = in.string("title"_L1);
    peak.messageCount = in.integer("messageCount"_L1);
    peak.estimatedTokens = in.integer("estimatedTokens"_L1);
    peak.displayLabel = in.string("displayLabel"_L1);
    peak.normalizedValue = in.number("normalizedValue"_L1);
    peak.centerX = in.number("centerX"_L1);
    peak.centerZ = in.number("centerZ"_L1);
    peak.spreadX = in.number("spreadX"_L1);
    peak.spreadZ = in.number("spreadZ"_L1);
    peak.amplitude = in.number("amplitude"_L1);
    return in.result(std::move(peak));
}

QJsonObject UsageTokenTerrainPayload::toJson() const
{
    QJsonArray array;
    for (const UsageTokenTerrainPeak &peak : peaks)
        array.append(peak.toJson());
    return QJsonObject{ { "peaks"_L1, array } };
}

Decoded<UsageTokenTerrainPayload> UsageTokenTerrainPayload::fromJson(const QJsonObject &json)
{
    StrictReader in(json);
    const QJsonArray array = in.array("peaks"_L1);
    UsageTokenTerrainPayload payload;
    for (qsizetype i = 0; i < array.size() && !in.failed(); ++i) {
        const QJsonValue element = array.at(i);
        const QString where = u"peaks[%1]"_s.arg(i);
        if (!element.isObject()) {
            in.fail(DecodeError::Kind::WrongType, where);
            break;
        }
        Decoded<UsageTokenTerrainPeak> peak = UsageTokenTerrainPeak::fromJson(element.toObject());
        if (!peak) {
            in.fail(peak.error().kind, peak.error().within(where).path);
            break;
        }
        payload.peaks.append(std::move(*peak));
    }
    return in.result(std::move(payload));
}

QJsonObject UsageTokenTerrainHudPayload::toJson() const
{
    return QJsonObject{ { "title"_L1, title }, { "hint"_L1, hint } };
}

UsageTokenTerrainHudPayload UsageTokenTerrainHudPayload::standard()
{
    return { u"Activity Terrain"_s, u"Drag to orbit · Scroll to zoom · Double-click to reset"_s };
}
