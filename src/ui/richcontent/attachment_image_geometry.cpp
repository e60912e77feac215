#include "ui/richcontent/attachment_image_geometry.h"

#include "model/path_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace AttachmentImageGeometry {

namespace {

constexpr double stackedRotations[] = { -9, 6, -3, 8, -5 };
constexpr double stackedXOffsets[] = { -10, 8, -4, 9, -6 };
constexpr double stackedYOffsets[] = { 5, -4, 7, -5, 3 };
constexpr double fanSpread = 0.64; // of a card's width between neighbours when expanded
constexpr double expandedTilt = 28; // degrees from the first card to the last

} // namespace

FanCardPlacement fanCardPlacement(int index, int count, bool expanded, std::optional<int> hoveredIndex)
{
    const int entry = std::clamp(count - 1 - index, 0, fanCardLimit - 1);
    const bool hovered = expanded && hoveredIndex == index;
    FanCardPlacement placement;
    if (expanded) {
        placement.rotation = hovered || count <= 1 ? 0 : (double(index) / (count - 1) - 0.5) * expandedTilt;
        placement.offset = { fanSpread * fanCardWidth * (index - (count - 1) / 2.0), hovered ? -10.0 : 0.0 };
    } else {
        placement.rotation = stackedRotations[entry];
        placement.offset = { stackedXOffsets[entry], stackedYOffsets[entry] };
    }
    placement.scale = hovered ? 1.12 : 1;
    placement.z = hovered ? 20 : index;
    return placement;
}

QSizeF fanSize(int count, bool expanded)
{
    const double width = expanded ? fanCardWidth + 16 + fanSpread * fanCardWidth * (count - 1)
                                  : fanCardWidth + 13 * (std::min(count, fanCardLimit) - 1);
    return { width, fanCardHeight + 30 };
}

double previewPixelSize(double maxWidth, double maxHeight, bool fillsFrame, double screenScale)
{
    const double heightTerm = fillsFrame || maxHeight > 220 ? maxHeight : 220;
    return std::max(std::min(maxWidth, 340.0), heightTerm) * screenScale;
}

QSizeF previewPanelSize(QSizeF pixelSize, std::optional<QSizeF> visibleScreenSize)
{
    const double width = std::max(pixelSize.width(), 1.0);
    const double height = std::max(pixelSize.height(), 1.0);
    const QSizeF bound = visibleScreenSize
        ? QSizeF(std::max(visibleScreenSize->width() * 0.7, 320.0), std::max(visibleScreenSize->height() * 0.7, 240.0))
        : QSizeF(1008, 630);
    const double scale = std::min({ bound.height() / height, bound.width() / width, 1.0 });
    return { width * scale, height * scale };
}

QSizeF attachmentPixelSize(const QString &path, QSizeF decodedSize)
{
    QFile file;
    if (RegularFile::openForReading(file, path)) {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        QSize size = reader.size();
        // The header gives the stored size; a quarter turn shows it the other way round.
        if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
        if (size.width() > 0 && size.height() > 0)
            return size;
    }
    if (decodedSize.width() >= 1 && decodedSize.height() >= 1)
        return decodedSize;
    return { 1, 1 };
}

} // namespace AttachmentImageGeometry

namespace {

std::optional<int> hovered(int index)
{
    return index >= 0 ? std::optional(index) : std::nullopt;
}

} // namespace

double AttachmentImageLayout::cardRotation(int index, int count, bool expanded, int hoveredIndex) const
{
    return AttachmentImageGeometry::fanCardPlacement(index, count, expanded, hovered(hoveredIndex)).rotation;
}

QPointF AttachmentImageLayout::cardOffset(int index, int count, bool expanded, int hoveredIndex) const
{
    return AttachmentImageGeometry::fanCardPlacement(index, count, expanded, hovered(hoveredIndex)).offset;
}

double AttachmentImageLayout::cardScale(int index, int count, bool expanded, int hoveredIndex) const
{
    return AttachmentImageGeometry::fanCardPlacement(index, count, expanded, hovered(hoveredIndex)).scale;
}

double AttachmentImageLayout::cardZ(int index, int count, bool expanded, int hoveredIndex) const
{
    return AttachmentImageGeometry::fanCardPlacement(index, count, expanded, hovered(hoveredIndex)).z;
}

QSizeF AttachmentImageLayout::fanSize(int count, bool expanded) const
{
    return AttachmentImageGeometry::fanSize(count, expanded);
}

double AttachmentImageLayout::previewPixelSize(
    double maxWidth, double maxHeight, bool fillsFrame, double screenScale) const
{
    return AttachmentImageGeometry::previewPixelSize(maxWidth, maxHeight, fillsFrame, screenScale);
}

QString AttachmentImageLayout::fileName(const QString &path) const
{
    return PathText::lastPathComponent(path);
}
