#include "ui/webtranscript/html/worked_separator_html.h"

#include "model/raw_enum.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/page_images.h"
#include "ui/webtranscript/html/timeline_symbol_html.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace WorkedSeparatorHtml {

namespace {

constexpr double longestDurationSeconds = 1e9;

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return std::max(0.0, double(from.msecsTo(to)) / 1000.0);
}

} // namespace

QString workedDurationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > longestDurationSeconds)
        seconds = 0;
    const qint64 whole = qint64(std::floor(seconds));
    return QString::number(whole / 60) + "m "_L1 + QString::number(whole % 60) + u's';
}

QString workedReasoningLabelHTML(const AgentRunRecord &record)
{
    if (!record.reasoningLabel || record.reasoningLabel->isEmpty())
        return {};
    const QString tint = record.reasoningTint ? " worked-reasoning-"_L1 + *record.reasoningTint : QString();
    return " <span class=\"worked-reasoning"_L1 + HtmlEscaping::escapeHTML(tint) + "\">"_L1
        + HtmlEscaping::escapeHTML(*record.reasoningLabel) + "</span>"_L1;
}

std::optional<double> workedSeconds(const AgentRunRecord &record, bool isLive, const QDateTime &now)
{
    if (isLive)
        return secondsBetween(record.startedAt, now);
    if (record.durationSeconds)
        return std::isnan(*record.durationSeconds) || *record.durationSeconds < 0 ? 0 : *record.durationSeconds;
    if (record.finishedAt)
        return secondsBetween(record.startedAt, *record.finishedAt);
    return std::nullopt;
}

QString workedLabelText(bool isLive, std::optional<double> seconds)
{
    if (!seconds)
        return isLive ? u"Working"_s : u"Worked"_s;
    return (isLive ? "Working for "_L1 : "Worked for "_L1) + workedDurationText(*seconds);
}

QString workedSeparatorHTML(const AgentRunRecord &record, bool isLive, const QDateTime &now)
{
    const QString attributes = isLive ? QString(" data-live=\"1\" data-started-at=\""_L1
                                   + QString::number(record.startedAt.toMSecsSinceEpoch()) + u'"')
                                      : QString(" data-live=\"0\""_L1);
    const std::optional<double> seconds = workedSeconds(record, isLive, now);

    QString icon;
    QString prefix;
    const QHash<QString, QString> &providerIcons = PageImages::providerIconImageURLs();
    const auto providerIcon
        = record.modelProvider ? providerIcons.constFind(rawValue(*record.modelProvider)) : providerIcons.cend();
    if (record.modelLabel && !record.modelLabel->isEmpty() && providerIcon != providerIcons.cend()) {
        icon = TimelineSymbolHtml::symbolSpanHTML(*providerIcon);
        prefix = HtmlEscaping::escapeHTML(*record.modelLabel) + workedReasoningLabelHTML(record) + " - "_L1;
    } else {
        icon = TimelineSymbolHtml::timelineSymbolHTML(u"brain"_s);
    }

    return "<div class=\"worked-separator\""_L1 + attributes
        + ">\n  <span class=\"worked-label\" role=\"button\" tabindex=\"0\" "
          "aria-expanded=\"false\" data-cv-reasoning=\"1\" data-run-id=\""_L1
        + HtmlEscaping::escapeHTML(record.runID) + "\">"_L1 + icon + "<span>"_L1 + prefix
        + (isLive ? "Working"_L1 : "Worked"_L1)
        + (seconds ? " for <span class=\"worked-duration\">"_L1 + workedDurationText(*seconds) + "</span>"_L1
                   : QString())
        + "</span></span>\n</div>"_L1;
}

} // namespace WorkedSeparatorHtml
