#include "ui/deck/chat_deck_views.h"

#include "model/ai_provider.h"
#include "model/raw_enum.h"
#include "ui/deck/chat_deck_preview_image_provider.h"

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

ChatDeckViews *ChatDeckViews::create(QQmlEngine *engine, QJSEngine *)
{
    if (!engine->imageProvider(ChatDeckPreviewImageProvider::providerName))
        engine->addImageProvider(ChatDeckPreviewImageProvider::providerName, new ChatDeckPreviewImageProvider);
    return new ChatDeckViews;
}

ChatDeckHeroExpansion ChatDeckViews::heroExpansion(
    double progress, double handoffProgress, bool isActive, const QRectF &cardRect, const QRectF &chatRect)
{
    return ChatDeckHeroExpansion::compute(progress, handoffProgress, isActive, cardRect, chatRect);
}

ChatDeckCardEntrance ChatDeckViews::cardEntrance(
    bool isOpen, bool isFocused, bool keepsFocusedCardVisible, bool reducesMotion)
{
    return ChatDeckCardEntrance::compute(isOpen, isFocused, keepsFocusedCardVisible, reducesMotion);
}

ChatDeckZoomStep ChatDeckViews::zoomStep(double progress, bool hasAnchor, const QRectF &anchor,
    const QRectF &contentFrame, bool usesPortal, bool isZoomingIntoChat, double handoffProgress, bool reducesMotion)
{
    return ChatDeckZoomStep::compute({
        .progress = progress,
        .anchor = hasAnchor ? std::optional(anchor) : std::nullopt,
        .contentFrame = contentFrame,
        .usesPortal = usesPortal,
        .isZoomingIntoChat = isZoomingIntoChat,
        .handoffProgress = handoffProgress,
        .reducesMotion = reducesMotion,
    });
}

QUrl ChatDeckViews::symbol(const QString &name)
{
    const QString path = u"/Corvane/Ui/Deck/symbols/"_s + name + u".svg"_s;
    if (name.contains(u'/') || !QFile::exists(u':' + path))
        return {};
    return QUrl(u"qrc:"_s + path);
}

QUrl ChatDeckViews::providerGlyph(const QString &provider)
{
    if (!fromRawValue<AIProvider>(provider))
        return {};
    return QUrl(u"qrc:/Corvane/Ui/Usage/icons/"_s + provider + u".svg"_s);
}

QUrl ChatDeckViews::previewSource(const QString &path, double width, double height, double devicePixelRatio)
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 2;
    return ChatDeckPreviewImageProvider::source(path, std::max(width, height) * ratio);
}
