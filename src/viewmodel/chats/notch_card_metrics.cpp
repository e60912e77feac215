#include "viewmodel/chats/notch_card_metrics.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace NotchCardMetrics {

namespace {

QFont makeFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

double lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

} // namespace

// The card's sizes 10.5 and 14.5 points, at the whole pixel sizes Qt Quick's text takes.
QFont headerFont()
{
    static const QFont font = makeFont(11, QFont::Medium);
    return font;
}

QFont titleFont()
{
    static const QFont font = makeFont(15, QFont::DemiBold);
    return font;
}

double headerLineHeight()
{
    static const double height = lineHeight(headerFont());
    return height;
}

double titleLineHeight()
{
    static const double height = lineHeight(titleFont());
    return height;
}

double titleHeight(const QString &displayTitle, double panelWidth)
{
    static const QFontMetricsF metrics(titleFont());
    const double width = std::max(1.0, panelWidth - 48);
    const double measured
        = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, displayTitle)
              .height();
    const double line = titleLineHeight();
    return std::min(2 * line, std::max(line, std::ceil(measured)));
}

double cardHeight(const QString &displayTitle, bool showsPeek, double panelWidth)
{
    return headerLineHeight() + 24 + 6 + titleHeight(displayTitle, panelWidth) + (showsPeek ? 102 : 24);
}

double frameHeight(const QString &displayTitle, bool hasImages, bool isCompact, double panelWidth)
{
    const double height = cardHeight(displayTitle, hasImages && !isCompact, panelWidth);
    return isCompact ? height - 24 : height;
}

FanPlacement fanPlacement(int index, int count)
{
    if (count < 2)
        return {};
    const int d = (count - 1) - index;
    const int s = d % 2 == 0 ? d / 2 : -(d + 1) / 2;
    const int k = count / 2 + s;
    const double f = 2.0 * k / (count - 1) - 1;
    return { std::min(58.0, 22.0 * (count - 1)) * f, 12 * std::abs(f), 7 * f, index };
}

QStringList orderedPeekPaths(const QStringList &paths, const QSet<QString> &unavailable)
{
    QStringList failed;
    QStringList loaded;
    for (const QString &path : paths)
        (unavailable.contains(path) ? failed : loaded).append(path);
    return failed + loaded;
}

std::optional<ChatPreviewImageTint> glowTint(
    const QStringList &paths, const QHash<QString, ChatPreviewImageTint> &tints)
{
    for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
        if (const auto found = tints.constFind(*path); found != tints.cend())
            return *found;
    }
    return std::nullopt;
}

QString accessibleValue(qsizetype imageCount)
{
    return imageCount == 1 ? u"1 image"_s : QString::number(imageCount) + u" images"_s;
}

} // namespace NotchCardMetrics
