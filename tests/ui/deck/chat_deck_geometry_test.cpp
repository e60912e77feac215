#include "ui/deck/chat_deck_card_geometry.h"
#include "ui/deck/chat_deck_views.h"
#include "ui/deck/chat_deck_zoom.h"
#include "viewmodel/chats/chat_deck_anchor_model.h"
#include "viewmodel/chats/chat_deck_card_text.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ChatDeckZoomStep zoom(double progress, std::optional<QRectF> anchor = std::nullopt, bool portal = false,
    bool intoChat = false, double handoff = 0, bool reduced = false)
{
    return ChatDeckZoomStep::compute(
        { progress, anchor, QRectF(100, 50, 1000, 800), portal, intoChat, handoff, reduced });
}

} // namespace

TEST(ChatDeckZoom, AnchorOverContentAtFullProgress)
{
    const ChatDeckZoomStep step = zoom(1, QRectF(300, 150, 200, 100));
    EXPECT_DOUBLE_EQ(step.scale, 0.2);
    EXPECT_DOUBLE_EQ(step.localClipSize.width(), 1000);
    EXPECT_DOUBLE_EQ(step.localClipSize.height(), 500);
    EXPECT_DOUBLE_EQ(step.localCornerRadius, 100);
    EXPECT_DOUBLE_EQ(step.depth, 1);
    EXPECT_EQ(step.offset, QPointF(400 - 600, 200 - 450));
    EXPECT_DOUBLE_EQ(step.opacity, 0) << "no portal keeps the chat";
    // The visible crop is the card's size.
    EXPECT_DOUBLE_EQ(step.localClipSize.width() * step.scale, 200);
    EXPECT_DOUBLE_EQ(step.localClipSize.height() * step.scale, 100);
}

TEST(ChatDeckZoom, IdentityFadeAndFallbacks)
{
    const ChatDeckZoomStep identity;
    EXPECT_EQ(zoom(0, QRectF(0, 0, 200, 100)), identity);
    EXPECT_EQ(zoom(0.0001, QRectF(0, 0, 200, 100)), identity);
    EXPECT_EQ(zoom(-0.2), identity);
    EXPECT_EQ(zoom(1.5, QRectF(300, 150, 200, 100)), zoom(1, QRectF(300, 150, 200, 100)));
    EXPECT_EQ(ChatDeckZoomStep::compute({ 1, std::nullopt, QRectF(0, 0, 1, 800) }), identity);

    // No anchor: 94 % of the chat about its centre, 20-point corners, gone at the end.
    const ChatDeckZoomStep shrunk = zoom(1);
    EXPECT_DOUBLE_EQ(shrunk.scale, 0.94);
    EXPECT_EQ(shrunk.offset, QPointF(0, 0));
    EXPECT_NEAR(shrunk.localClipSize.width() * shrunk.scale, 940, 1e-9);
    EXPECT_NEAR(shrunk.localCornerRadius * shrunk.scale, 20, 1e-9);
    EXPECT_DOUBLE_EQ(shrunk.opacity, 0);
    EXPECT_DOUBLE_EQ(zoom(0.8).opacity, 1);
    EXPECT_NEAR(zoom(0.86).opacity, 0.5, 1e-9);

    // A card of 1 point is no anchor, and then even a portal lets the chat fade.
    EXPECT_EQ(zoom(1, QRectF(300, 150, 200, 1), true), zoom(1));
    EXPECT_DOUBLE_EQ(zoom(0.95, QRectF(300, 150, 200, 100), true).opacity, 1);
    EXPECT_DOUBLE_EQ(zoom(1, QRectF(300, 150, 200, 100), true, true, 1.7).opacity, 1) << "hand-off clamped";
    EXPECT_DOUBLE_EQ(zoom(1, std::nullopt, false, true, 0.25).opacity, 0.25);

    const ChatDeckZoomStep reduced = zoom(0.5, QRectF(300, 150, 200, 100), false, false, 0, true);
    EXPECT_DOUBLE_EQ(reduced.scale, 1);
    EXPECT_EQ(reduced.offset, QPointF(0, 0));
    EXPECT_EQ(reduced.localClipSize, QSizeF(1000, 800));
    EXPECT_DOUBLE_EQ(reduced.depth, 0);
    EXPECT_DOUBLE_EQ(reduced.opacity, 0.5);
}

TEST(ChatDeckZoom, CropAndAnchorModel)
{
    const ChatDeckZoomCrop crop = ChatDeckZoomCrop::inside(QRectF(0, 0, 100, 60), QSizeF(1e9, 40), 30);
    EXPECT_EQ(crop.rect, QRectF(0, 10, 100, 40));
    EXPECT_DOUBLE_EQ(crop.cornerRadius, 20);

    ChatDeckAnchorModel anchor;
    QSignalSpy changes(&anchor, &ChatDeckAnchorModel::rectChanged);
    anchor.setRect(std::nullopt);
    EXPECT_EQ(changes.count(), 0);
    anchor.setRect(QRectF(1, 2, 3, 4));
    anchor.setRect(QRectF(1, 2, 3, 4));
    EXPECT_EQ(changes.count(), 1);
    anchor.setRect(QRectF(1, 2, 3, 4.0000001));
    EXPECT_EQ(changes.count(), 2) << "a frame that moved at all is a new frame";
    anchor.setRect(std::nullopt);
    EXPECT_EQ(changes.count(), 3);
}

TEST(ChatDeckCard, HeroExpansion)
{
    const QRectF card(100, 100, 200, 180);
    const QRectF chat(0, 0, 1000, 800);
    const ChatDeckHeroExpansion half = ChatDeckHeroExpansion::compute(0.5, 0, true, card, chat);
    EXPECT_TRUE(half.active);
    EXPECT_NEAR(half.contentOpacity, 0.1 / 0.34, 1e-12);
    EXPECT_DOUBLE_EQ(half.cornerRadius, 10);
    EXPECT_DOUBLE_EQ(half.scaleX, 1 + (5 - 1) * 0.5);
    EXPECT_EQ(half.offset, QPointF((500 - 200) * 0.5, (400 - 190) * 0.5));

    const ChatDeckHeroExpansion atRest = ChatDeckHeroExpansion::compute(1, 0, true, card, chat);
    EXPECT_DOUBLE_EQ(atRest.scaleX, 1);
    EXPECT_DOUBLE_EQ(atRest.contentOpacity, 1);
    EXPECT_DOUBLE_EQ(ChatDeckHeroExpansion::compute(0, 0.25, true, card, chat).opacity, 0.75);
    EXPECT_EQ(ChatDeckHeroExpansion::compute(0.5, 0, true, card, QRectF(0, 0, 0, 800)), ChatDeckHeroExpansion{});
    EXPECT_EQ(ChatDeckHeroExpansion::compute(0.5, 0, false, card, chat), ChatDeckHeroExpansion{});
}

TEST(ChatDeckCard, Entrance)
{
    struct Case {
        bool open, focused, keeps, reduced;
        ChatDeckCardEntrance expected;
    };
    const Case cases[]{
        { true, false, false, false, { 1, 1, 0, 0.22, 0 } },
        { false, false, false, false, { 0, 0.985, 6, 0.1, 0 } },
        { false, true, false, false, { 0, 1, 0, 0.08, 0 } },
        { false, true, true, false, { 1, 1, 0, 0.08, 0 } },
        { true, true, true, false, { 1, 1, 0, 0.12, 0.24 } },
        { false, false, false, true, { 0, 1, 0, 0.16, 0 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatDeckCardEntrance::compute(c.open, c.focused, c.keeps, c.reduced), c.expected)
            << c.open << c.focused << c.keeps << c.reduced;
}

TEST(ChatDeckCard, LayoutByWidth)
{
    EXPECT_DOUBLE_EQ(ChatDeckLayout::contentWidth(1000), 936);
    EXPECT_EQ(ChatDeckLayout::columnCount(936), 3);
    EXPECT_DOUBLE_EQ(ChatDeckLayout::contentWidth(900), 836);
    EXPECT_EQ(ChatDeckLayout::columnCount(836), 2);
    EXPECT_DOUBLE_EQ(ChatDeckLayout::contentWidth(200), 240);
    EXPECT_DOUBLE_EQ(ChatDeckLayout::contentWidth(4000), 1120);
    EXPECT_DOUBLE_EQ(ChatDeckLayout::cardWidth(936), (936 - 12 - 52) / 3.0);
    EXPECT_DOUBLE_EQ(ChatDeckViews::iconButtonFontSize(31.9), 11.5);
    EXPECT_DOUBLE_EQ(ChatDeckViews::iconButtonFontSize(32), 12.5);
    EXPECT_DOUBLE_EQ(ChatDeckViews::thumbnailRotation(0), -7);
    EXPECT_DOUBLE_EQ(ChatDeckViews::thumbnailRotation(2), 5);
}

// A pill fades over the last 18 points toward an end with more pills beyond, gone at that end.
TEST(ChatDeckCard, FolderPillsFadeTowardAnEndWithMoreBeyond)
{
    using ChatDeckLayout::stripPillOpacity;
    EXPECT_EQ(stripPillOpacity(0, 60, 300, false, true), 1) << "the first pill, nothing before it";
    EXPECT_EQ(stripPillOpacity(200, 260, 300, false, true), 1) << "well inside";
    EXPECT_DOUBLE_EQ(stripPillOpacity(230, 291, 300, false, true), 0.5);
    EXPECT_EQ(stripPillOpacity(250, 310, 300, false, true), 0) << "reaching past the end";
    EXPECT_EQ(stripPillOpacity(250, 310, 300, false, false), 1) << "nothing beyond: the strip fits";
    EXPECT_EQ(stripPillOpacity(-10, 50, 300, true, false), 0) << "cut at the start";
    EXPECT_DOUBLE_EQ(stripPillOpacity(9, 70, 300, true, false), 0.5);
}

TEST(ChatDeckCard, Texts)
{
    EXPECT_EQ(ChatDeckCardText::displayTitle(u"  fix the build \n"_s), u"Fix the build"_s);
    EXPECT_EQ(ChatDeckCardText::displayTitle(u"ßig"_s), u"SSig"_s);
    EXPECT_EQ(ChatDeckCardText::previewText(u" \n "_s), u"Draft in progress"_s);
    EXPECT_EQ(ChatDeckCardText::previewText(u" done "_s), u"done"_s);
    EXPECT_EQ(
        ChatDeckCardText::previewText(u"# Review\n\n## Steps\n\n- it **splits**\n- `climb` [it](https://x.org)"_s),
        u"Review\nSteps\nit splits\nclimb it"_s);
    EXPECT_EQ(ChatDeckCardText::accessibleLabel(u"Fix login"_s, u"api"_s, ChatDeckStatus::Working),
        u"Fix login, api, Working"_s);
    EXPECT_EQ(ChatDeckCardText::providersLabel({ AIProvider::Claude, AIProvider::Codex, AIProvider::Claude }),
        u"Models used: Claude, Codex"_s);
    EXPECT_EQ(ChatDeckCardText::providersLabel({}), u"Models used: "_s);
    const QStringList five{ u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s };
    EXPECT_EQ(ChatDeckCardText::peekPaths(five), QStringList({ u"4"_s, u"5"_s }));
    EXPECT_EQ(ChatDeckCardText::peekPaths({ u"1"_s }), QStringList{ u"1"_s });
    EXPECT_EQ(ChatDeckCardText::emptyStateText(true, u"x"_s), u"Loading chats…"_s);
    EXPECT_EQ(ChatDeckCardText::emptyStateText(false, u" zz "_s), u"No chats match “ zz ”."_s);
    EXPECT_EQ(ChatDeckCardText::emptyStateText(false, QString()), u"No chats yet — start one above."_s);
    EXPECT_EQ(ChatDeckCardText::emptyStateText(false, QString(), u"3 threads are older"_s), u"3 threads are older"_s);
    EXPECT_EQ(ChatDeckCardText::emptyStateText(false, u"q"_s, u"3 threads are older"_s), u"No chats match “q”."_s);
}
