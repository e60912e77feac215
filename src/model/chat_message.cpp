#include "model/chat_message.h"

#include "model/model_hash.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

QString ChatMessage::TaskNotificationInfo::agentDisplayName() const
{
    static constexpr auto prefix = "Agent \""_L1;
    static constexpr auto suffix = "\" completed"_L1;
    QString name;
    if (summary.startsWith(prefix) && summary.endsWith(suffix)) {
        const qsizetype length = summary.size() - prefix.size() - suffix.size();
        name = length > 0 ? summary.mid(prefix.size(), length) : QString();
    } else if (summary.startsWith(prefix)) {
        const qsizetype quote = summary.indexOf(u'"', prefix.size());
        name = summary.mid(prefix.size(), quote < 0 ? -1 : quote - prefix.size());
    } else {
        name = summary;
    }
    return name.isEmpty() ? u"Sub-agent"_s : name;
}

namespace {

// A number in the usual text syntax, as the whole text: an optional sign, decimal digits with a
// fraction and exponent, a hexadecimal form after "0x", or inf, infinity and nan. No blanks.
std::optional<double> parseNumber(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (bytes.front() == '+' || bytes.front() == '-') {
        negative = bytes.front() == '-';
        bytes.remove(0, 1);
    }
    if (bytes.isEmpty() || bytes.front() == '+' || bytes.front() == '-')
        return std::nullopt;
    auto format = std::chars_format::general;
    if (bytes.size() > 2 && bytes[0] == '0' && (bytes[1] == 'x' || bytes[1] == 'X')) {
        bytes.remove(0, 2);
        format = std::chars_format::hex;
    }
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value, format);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::optional<QString> ChatMessage::TaskNotificationInfo::durationText() const
{
    if (!durationMs)
        return std::nullopt;
    const auto milliseconds = parseNumber(*durationMs);
    if (!milliseconds)
        return std::nullopt;
    const double seconds = std::trunc(*milliseconds / 1000.0);
    // Within the 64-bit range (the double nearest to 2^63 is already outside).
    if (!std::isfinite(seconds) || seconds >= 9223372036854775808.0 || seconds < -9223372036854775808.0)
        return std::nullopt;
    const qint64 s = static_cast<qint64>(seconds);
    if (s < 60)
        return u"%1s"_s.arg(s);
    return u"%1m %2s"_s.arg(s / 60).arg(s % 60);
}

size_t qHash(const ChatMessage::SelectedSkill &skill, size_t seed)
{
    return ModelHash::fields(seed, skill.id, skill.slug, skill.displayName);
}

size_t qHash(const ChatMessage::TaskNotificationInfo &info, size_t seed)
{
    return ModelHash::fields(
        seed, info.taskID, info.status, info.summary, info.result, info.totalTokens, info.toolUses, info.durationMs);
}

size_t qHash(const ChatMessage::Plain &, size_t seed)
{
    return seed;
}

size_t qHash(const ChatMessage::ToolCall &kind, size_t seed)
{
    return ModelHash::fields(seed, kind.toolName, kind.command);
}

size_t qHash(const ChatMessage::PermissionRequest &kind, size_t seed)
{
    return ModelHash::fields(seed, kind.command, kind.requestID, kind.resolved);
}

size_t qHash(const ChatMessage::ToolResult &kind, size_t seed)
{
    return ModelHash::fields(seed, kind.summary);
}

size_t qHash(const ChatMessage::AgentRun &kind, size_t seed)
{
    return qHash(*kind.record, seed);
}

size_t qHash(const ChatMessage::TaskNotification &kind, size_t seed)
{
    return qHash(kind.info, seed);
}

size_t qHash(const ChatMessage &message, size_t seed)
{
    return ModelHash::fields(seed, message.id, message.role, message.text, message.timestamp, message.displayKind,
        message.sourceAssistantMessageID, message.attachmentPaths, message.selectedSkills, message.reasoningEffort,
        message.modelLabel, message.executionMode, message.isInterimNarration);
}
