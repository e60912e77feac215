#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the attachment image views put things: the fan of cards, the pixel size a card asks for,
// and the size of the large preview. Points unless said otherwise; pure.
namespace AttachmentImageGeometry {

// One card of the fan.
struct FanCardPlacement {
    double rotation = 0; // degrees, clockwise, about the card's centre
    QPointF offset; // from the stack's centre; positive y is down
    double scale = 1;
    double z = 0;
    bool operator==(const FanCardPlacement &) const = default;
};

inline constexpr double fanCardWidth = 150;
inline constexpr double fanCardHeight = 115;
inline constexpr int fanCardLimit = 5;

// The card at `index` of `count`: collapsed, a tilted stack read from the back of its tables (the
// card on top uses entry 0); expanded, a row fanned from -14 to +14 degrees, the hovered card
// straight, lifted by 10, enlarged to 1.12 and in front.
FanCardPlacement fanCardPlacement(int index, int count, bool expanded, std::optional<int> hoveredIndex);

// The fan's frame: 145 high; 150 + 16 + 0.64 * 150 * (n - 1) wide expanded, 150 + 13 * (min(n, 5) - 1)
// collapsed.
QSizeF fanSize(int count, bool expanded);

// The pixel size a card asks its preview for: the larger of (the smaller of its width bound and 340)
// and its height term (its height bound when it fills its frame or that exceeds 220, else 220),
// times the screen's scale.
double previewPixelSize(double maxWidth, double maxHeight, bool fillsFrame, double screenScale);

// The large preview's size for an image of this pixel size: as large as fits in 70 % of the screen's
// visible area (at least 320 by 240; 1008 by 630 without a screen), never enlarged.
QSizeF previewPanelSize(QSizeF pixelSize, std::optional<QSizeF> visibleScreenSize);

// The pixel size of an image file, upright, from its header (a regular file only); else the decoded
// image's size; else 1 by 1.
QSizeF attachmentPixelSize(const QString &path, QSizeF decodedSize);

} // namespace AttachmentImageGeometry

// The geometry for QML.
class AttachmentImageLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE double cardRotation(int index, int count, bool expanded, int hoveredIndex) const;
    Q_INVOKABLE QPointF cardOffset(int index, int count, bool expanded, int hoveredIndex) const;
    Q_INVOKABLE double cardScale(int index, int count, bool expanded, int hoveredIndex) const;
    Q_INVOKABLE double cardZ(int index, int count, bool expanded, int hoveredIndex) const;
    Q_INVOKABLE QSizeF fanSize(int count, bool expanded) const;
    // With the scale of the screen the item is on (2 without one).
    Q_INVOKABLE double previewPixelSize(double maxWidth, double maxHeight, bool fillsFrame, double screenScale) const;
    // The last path component: the name a placeholder shows.
    Q_INVOKABLE QString fileName(const QString &path) const;
};
