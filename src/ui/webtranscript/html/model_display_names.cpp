#include "ui/webtranscript/html/model_display_names.h"

#include "model/claude_model_option.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ModelDisplayNames {

namespace {

// The matched text of a pattern at the start of s, without its prefix; nothing when it does not match.
std::optional<QString> matchedRest(const QRegularExpression &pattern, const QString &s, QLatin1StringView prefix)
{
    const QRegularExpressionMatch match = pattern.match(s);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).remove(0, prefix.size());
}

QString trimmedOfHyphens(QString text)
{
    while (text.startsWith(u'-'))
        text.remove(0, 1);
    while (text.endsWith(u'-'))
        text.chop(1);
    return text;
}

} // namespace

std::optional<QString> transcriptModelDisplayName(const std::optional<QString> &modelID)
{
    if (!modelID)
        return std::nullopt;
    const QString trimmed = modelID->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString s = trimmed.toLower();

    static const QRegularExpression fableMinor(u"^claude-fable-(\\d+)-(\\d+)"_s);
    static const QRegularExpression fable(u"^claude-fable-(\\d+)"_s);
    static const QRegularExpression opusMinor(u"^claude-opus-(\\d+)-(\\d+)"_s);
    static const QRegularExpression opus(u"^claude-opus-(\\d+)(?:$|-)"_s);
    static const QRegularExpression sonnetMinor(u"^claude-sonnet-(\\d+)-(\\d+)"_s);
    static const QRegularExpression haiku(u"^claude-haiku-(\\d+)-(\\d)(?:$|-)"_s);

    if (const auto rest = matchedRest(fableMinor, s, "claude-fable-"_L1))
        return "Fable "_L1 + QString(*rest).replace(u'-', u'.');
    if (const auto rest = matchedRest(fable, s, "claude-fable-"_L1))
        return "Fable "_L1 + *rest;
    if (const auto rest = matchedRest(opusMinor, s, "claude-opus-"_L1))
        return "Opus "_L1 + QString(*rest).replace(u'-', u'.');
    if (const auto rest = matchedRest(opus, s, "claude-opus-"_L1))
        return "Opus "_L1 + trimmedOfHyphens(*rest);
    if (const auto rest = matchedRest(sonnetMinor, s, "claude-sonnet-"_L1))
        return "Sonnet "_L1 + QString(*rest).replace(u'-', u'.');
    static const struct {
        QLatin1StringView prefix;
        QLatin1StringView name;
    } prefixes[] = {
        { "claude-opus-4.1"_L1, "Opus 4.1"_L1 },
        { "claude-opus-4"_L1, "Opus 4"_L1 },
        { "claude-sonnet-4"_L1, "Sonnet 4"_L1 },
        { "claude-3-7-sonnet"_L1, "Sonnet 3.7"_L1 },
        { "claude-3-5-sonnet"_L1, "Sonnet 3.5"_L1 },
    };
    for (const auto &rule : prefixes) {
        if (s.startsWith(rule.prefix))
            return QString(rule.name);
    }
    if (const auto rest = matchedRest(haiku, s, "claude-haiku-"_L1))
        return "Haiku "_L1 + trimmedOfHyphens(*rest).replace(u'-', u'.');
    if (s.startsWith("claude-3-5-haiku"_L1))
        return u"Haiku 3.5"_s;
    if (s.startsWith("gpt-"_L1))
        return gptModelDisplayName(s);
    return trimmed;
}

QString hexColorString(const RgbaColor &color)
{
    const auto inRange = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    const RgbaColor shown
        = inRange(color.red) && inRange(color.green) && inRange(color.blue) ? color : StandardColors::blue;
    const auto channel
        = [](double v) { return QString::number(long(std::lround(v * 255)), 16).toUpper().rightJustified(2, u'0'); };
    return u'#' + channel(shown.red) + channel(shown.green) + channel(shown.blue);
}

} // namespace ModelDisplayNames
