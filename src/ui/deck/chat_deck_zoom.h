#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <optional>

// The geometry of one frame of the zoom between the chat area and a deck card: the chat is scaled
// about its centre, moved, cropped to a rounded rectangle, given a depth shadow and faded. Progress
// 0 is the chat as it is; 1 is the chat shrunk onto the card. Pure; any thread.
struct ChatDeckZoomStep {
    Q_GADGET
    QML_VALUE_TYPE(chatDeckZoomStep)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(QPointF offset MEMBER offset)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(double localCornerRadius MEMBER localCornerRadius)
    Q_PROPERTY(double depth MEMBER depth)
    Q_PROPERTY(QSizeF localClipSize MEMBER localClipSize)

public:
    double scale = 1;
    QPointF offset; // applied after the scale
    double opacity = 1;
    double localCornerRadius = 0; // in the chat's unscaled coordinates
    double depth = 0; // strength of the shadow, 0...1
    // The crop in the chat's unscaled coordinates; the largest double in both directions for none.
    QSizeF localClipSize{ std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };

    bool operator==(const ChatDeckZoomStep &) const = default;

    struct Input {
        double progress = 0; // clamped to 0...1
        std::optional<QRectF> anchor; // the card, in the chat frame's coordinate space
        QRectF contentFrame; // the chat area
        bool usesPortal = false;
        bool isZoomingIntoChat = false;
        double handoffProgress = 0; // the chat's opacity while zooming into a picked chat
        bool reducesMotion = false;
    };

    // The identity step for progress up to 0.0001 or a content frame of 1 point or less; under
    // reduced motion only a fade. Otherwise the chat moves towards the card (or, without a usable
    // card, to 94 % of its size about its centre), scaled to cover it, with 20-point corners at the
    // end; it fades out from progress 0.8 to 0.92 unless a portal keeps it or it zooms into a chat
    // (then the hand-off progress is its opacity).
    static ChatDeckZoomStep compute(const Input &input);
};

// The crop of the zoom inside a rectangle: `size` (at most the rectangle's) centred in it, with
// the corner radius at most half the smaller side.
struct ChatDeckZoomCrop {
    QRectF rect;
    double cornerRadius = 0;

    bool operator==(const ChatDeckZoomCrop &) const = default;

    static ChatDeckZoomCrop inside(const QRectF &bounds, const QSizeF &size, double cornerRadius);
};
