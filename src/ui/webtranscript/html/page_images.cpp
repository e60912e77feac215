#include "ui/webtranscript/html/page_images.h"

#include "model/raw_enum.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <array>

using namespace Qt::StringLiterals;

namespace PageImages {

namespace {

// Pictures are drawn at twice their point size, for high-density screens; the page sizes them in CSS.
constexpr double pixelsPerPoint = 2.0;
constexpr double providerCanvasPoints = 28.0;

QByteArray resource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The SVG with its stroke widths scaled (a heavier weight of the same drawing).
QByteArray withStrokeScale(const QByteArray &svg, double scale)
{
    if (scale == 1.0)
        return svg;
    static const QRegularExpression strokeWidth(u"stroke-width=\"([0-9.]+)\""_s);
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : strokeWidth.globalMatch(text)) {
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        out += u"stroke-width=\""_s + QString::number(match.captured(1).toDouble() * scale) + u'"';
        last = match.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out.toUtf8();
}

// Draws the SVG into a transparent square canvas of `canvasPixels`, filling `target`.
std::optional<QByteArray> renderPng(const QByteArray &svg, int canvasPixels, const QRectF &target)
{
    if (svg.isEmpty())
        return std::nullopt;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return std::nullopt;
    QImage image(canvasPixels, canvasPixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, target);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

struct ProviderArtwork {
    AIProvider provider;
    QLatin1StringView asset;
    double scale;
};

constexpr std::array providerArtwork{
    ProviderArtwork{ AIProvider::Claude, "claude"_L1, 1.0 },
    ProviderArtwork{ AIProvider::Kimi, "kimi"_L1, 0.752 },
    ProviderArtwork{ AIProvider::KimiModal, "kimi"_L1, 0.752 },
    ProviderArtwork{ AIProvider::Codex, "codex"_L1, 0.496 },
};

} // namespace

QString pngDataURL(const QByteArray &png)
{
    return "data:image/png;base64,"_L1 + QString::fromLatin1(png.toBase64());
}

std::optional<QString> symbolImageURL(const QString &name, double pointSize, SymbolWeight weight)
{
    if (name.isEmpty() || name.contains(u'/') || !(pointSize > 0 && pointSize <= 512))
        return std::nullopt;
    const QByteArray svg = resource(":/corvane/transcript/symbols/"_L1 + name + ".svg"_L1);
    const int pixels = qRound(pointSize * pixelsPerPoint);
    const auto png = renderPng(
        withStrokeScale(svg, weight == SymbolWeight::Semibold ? 1.25 : 1.0), pixels, QRectF(0, 0, pixels, pixels));
    if (!png)
        return std::nullopt;
    return pngDataURL(*png);
}

std::optional<QString> providerIconImageURL(AIProvider provider)
{
    for (const ProviderArtwork &artwork : providerArtwork) {
        if (artwork.provider != provider)
            continue;
        const QByteArray svg = resource(":/corvane/providers/"_L1 + artwork.asset + ".svg"_L1);
        const double side = providerCanvasPoints * 0.88 / artwork.scale;
        const double origin = (providerCanvasPoints - side) / 2;
        const int pixels = qRound(providerCanvasPoints * pixelsPerPoint);
        const QRectF target(
            origin * pixelsPerPoint, origin * pixelsPerPoint, side * pixelsPerPoint, side * pixelsPerPoint);
        const auto png = renderPng(svg, pixels, target);
        if (!png)
            return std::nullopt;
        return pngDataURL(*png);
    }
    return std::nullopt;
}

const QHash<QString, QString> &timelineSymbolImageURLs()
{
    static const QHash<QString, QString> urls = [] {
        static constexpr std::array names{ "brain"_L1, "book.closed"_L1, "checkmark.seal"_L1, "clock"_L1,
            "doc.text.magnifyingglass"_L1, "exclamationmark.triangle"_L1, "globe"_L1, "hammer"_L1, "map"_L1,
            "magnifyingglass"_L1, "pencil"_L1, "person.2"_L1, "terminal"_L1, "text.bubble"_L1, "text.alignleft"_L1 };
        QHash<QString, QString> made;
        for (const QLatin1StringView name : names) {
            if (auto url = symbolImageURL(name, 14, SymbolWeight::Regular))
                made.insert(name, *url);
        }
        return made;
    }();
    return urls;
}

const QHash<QString, QString> &providerIconImageURLs()
{
    static const QHash<QString, QString> urls = [] {
        QHash<QString, QString> made;
        for (const ProviderArtwork &artwork : providerArtwork) {
            if (auto url = providerIconImageURL(artwork.provider))
                made.insert(rawValue(artwork.provider), *url);
        }
        return made;
    }();
    return urls;
}

const QString &skillIconImageURL()
{
    static const QString url = symbolImageURL(u"applescript"_s, 11, SymbolWeight::Semibold).value_or(QString());
    return url;
}

} // namespace PageImages
