#pragma once

#include "ui/deck/chat_deck_card_geometry.h"
#include "ui/deck/chat_deck_zoom.h"

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the deck's views ask of C++: the geometry of the grid, the cards' flight and entrance, the
// zoom step, the symbols and the addresses of preview images. Creating it registers the preview
// image provider with its engine.
class ChatDeckViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ChatDeckViews *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE static double contentWidth(double areaWidth) { return ChatDeckLayout::contentWidth(areaWidth); }
    Q_INVOKABLE static int columnCount(double contentWidth) { return ChatDeckLayout::columnCount(contentWidth); }
    Q_INVOKABLE static double cardWidth(double contentWidth) { return ChatDeckLayout::cardWidth(contentWidth); }
    Q_INVOKABLE static double stripPillOpacity(
        double minX, double maxX, double visibleWidth, bool moreBefore, bool moreAfter)
    {
        return ChatDeckLayout::stripPillOpacity(minX, maxX, visibleWidth, moreBefore, moreAfter);
    }
    // The symbol size of a round icon button of that diameter.
    Q_INVOKABLE static double iconButtonFontSize(double diameter) { return diameter < 32 ? 11.5 : 12.5; }
    // The turn of an image peek's thumbnail at that position, in degrees (clockwise positive).
    Q_INVOKABLE static double thumbnailRotation(int offset) { return offset == 0 ? -7 : 5; }

    Q_INVOKABLE static ChatDeckHeroExpansion heroExpansion(
        double progress, double handoffProgress, bool isActive, const QRectF &cardRect, const QRectF &chatRect);
    Q_INVOKABLE static ChatDeckCardEntrance cardEntrance(
        bool isOpen, bool isFocused, bool keepsFocusedCardVisible, bool reducesMotion);
    Q_INVOKABLE static ChatDeckZoomStep zoomStep(double progress, bool hasAnchor, const QRectF &anchor,
        const QRectF &contentFrame, bool usesPortal, bool isZoomingIntoChat, double handoffProgress,
        bool reducesMotion);

    // A deck symbol ("magnifyingglass", "archivebox", "plus", ...) drawn in white.
    Q_INVOKABLE static QUrl symbol(const QString &name);
    // A provider's glyph ("claude", "kimi", "kimi-modal", "codex"); empty for another name.
    Q_INVOKABLE static QUrl providerGlyph(const QString &provider);
    // The address of an image's preview decoded for a thumbnail of that size in points on a screen
    // of that pixel ratio (2 when there is none). A member, so that asking makes the singleton, which
    // registers the provider that serves the address.
    Q_INVOKABLE QUrl previewSource(const QString &path, double width, double height, double devicePixelRatio);

private:
    // Not default-constructible, so the engine makes it through create().
    ChatDeckViews() = default;
};
