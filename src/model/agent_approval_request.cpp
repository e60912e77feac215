#include "model/agent_approval_request.h"

#include "model/model_hash.h"

#include <QVariant>

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<AgentApprovalRequest::RequestID> AgentApprovalRequest::RequestID::fromJsonValue(const QJsonValue &value)
{
    if (value.isString())
        return RequestID{ value.toString() };
    if (!value.isDouble())
        return std::nullopt;
    // Integers are read exactly, also beyond the 53 bits a double holds.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return RequestID{ variant.toLongLong() };
    const double truncated = std::trunc(value.toDouble());
    if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return std::nullopt;
    return RequestID{ static_cast<qint64>(truncated) };
}

QJsonValue AgentApprovalRequest::RequestID::toJsonValue() const
{
    if (const auto *number = std::get_if<qint64>(&value))
        return QJsonValue(*number);
    return QJsonValue(std::get<QString>(value));
}

QString AgentApprovalRequest::decisionValue(AgentApprovalChoice choice) const
{
    const auto firstOffered = [this](std::initializer_list<QLatin1StringView> candidates) -> std::optional<QString> {
        for (const QLatin1StringView candidate : candidates) {
            if (availableDecisions.contains(candidate))
                return QString(candidate);
        }
        return std::nullopt;
    };
    const bool v2 = vocabulary == Vocabulary::CodexV2;
    const auto allowOnce = [&] {
        return firstOffered({ "accept"_L1, "approved"_L1, "allow"_L1 }).value_or(v2 ? u"accept"_s : u"approved"_s);
    };
    switch (choice) {
    case AgentApprovalChoice::Deny:
        // Only words that let the turn go on: "cancel" and "abort" also end the turn, and the
        // app server offers "cancel" without "decline" although it takes "decline".
        return firstOffered({ "decline"_L1, "denied"_L1, "reject"_L1 }).value_or(v2 ? u"decline"_s : u"denied"_s);
    case AgentApprovalChoice::AllowOnce:
        return allowOnce();
    case AgentApprovalChoice::AllowForSession:
        if (const auto offered = firstOffered({ "acceptForSession"_L1, "approved_for_session"_L1 }))
            return *offered;
        // A server that lists its decisions but none for the session gets a plain acceptance.
        if (!availableDecisions.isEmpty())
            return allowOnce();
        return v2 ? u"acceptForSession"_s : u"approved_for_session"_s;
    }
    return allowOnce();
}

size_t qHash(const AgentApprovalRequest::RequestID &id, size_t seed)
{
    return ModelHash::fields(seed, id.value);
}
