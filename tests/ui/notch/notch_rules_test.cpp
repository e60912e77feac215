#include "qt_test_printers.h"
#include "ui/notch/notch_indicators.h"
#include "ui/notch/notch_scroll_edges.h"
#include "viewmodel/chats/notch_card_metrics.h"
#include "viewmodel/chats/notch_floating_chat.h"
#include "viewmodel/chats/notch_overlay_controls.h"
#include "viewmodel/chats/notch_panel_order.h"
#include "viewmodel/chats/notch_pill.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(minute * 60);
}

NotchPanelOrder::Entry entry(const QString &id, int minute, std::optional<int> completedAt = std::nullopt,
    ChatDeckStatus status = ChatDeckStatus::Done)
{
    ClaudeThreadSummary thread;
    thread.id = id;
    ChatDeckItem item(
        { thread, { AIProvider::Claude }, u"thread:"_s + id, id, {}, {}, {}, {}, u"api"_s, u"/p/api"_s, at(minute) });
    return { item, status, completedAt ? std::optional(at(*completedAt)) : std::nullopt };
}

QStringList ids(const QList<NotchPanelOrder::Entry> &entries)
{
    QStringList out;
    for (const NotchPanelOrder::Entry &e : entries)
        out.append(e.item.id().mid(7));
    return out;
}

} // namespace

TEST(NotchScrollEdges, ProgressAndMaskFollowTheListGeometry)
{
    struct Case {
        const char *what;
        double offset, contentHeight, containerHeight;
        NotchScrollEdges::Progress progress;
        NotchScrollEdges::Mask mask;
    };
    const double nan = std::nan("");
    // A list of 300 points with the length 34 (fractions of the height in the mask).
    const Case cases[] = {
        { "content shorter than the list", 0, 200, 300, { 0, 0 }, { 0, 0 } },
        { "at the top, more than a band below", 0, 1000, 300, { 0, 1 }, { 0, 34.0 / 300 } },
        { "half a band from the top", 17, 1000, 300, { 0.5, 1 }, { 17.0 / 300, 34.0 / 300 } },
        { "rubber band above the top", -20, 1000, 300, { 0, 1 }, { 0, 34.0 / 300 } },
        { "at the end", 700, 1000, 300, { 1, 0 }, { 34.0 / 300, 0 } },
        { "not a number counts as nothing", nan, 1000, 300, { 0, 0 }, { 0, 0 } },
        { "a list lower than a band caps it at 48 %", 100, 400, 50, { 1, 1 }, { 0.48, 0.48 } },
        { "a height below a point counts as one", 100, 400, 0.2, { 1, 1 }, { 0.48, 0.48 } },
    };
    for (const Case &c : cases) {
        const auto progress = NotchScrollEdges::progress(c.offset, 0, 0, c.contentHeight, c.containerHeight, 34);
        EXPECT_NEAR(progress.top, c.progress.top, 1e-9) << c.what;
        EXPECT_NEAR(progress.bottom, c.progress.bottom, 1e-9) << c.what;
        const auto mask = NotchScrollEdges::mask(progress, 34, c.containerHeight);
        EXPECT_NEAR(mask.top, c.mask.top, 1e-9) << c.what;
        EXPECT_NEAR(mask.bottom, c.mask.bottom, 1e-9) << c.what;
    }
    EXPECT_NEAR(NotchScrollEdges::mask({ nan, 0 }, 34, 300).top, 0.48, 1e-9) << "not a number gives the cap";
}

TEST(NotchScrollEdges, GeometryWritesProgressOnlyWhenItChanges)
{
    SoftScrollEdgeGeometry edges;
    QSignalSpy changes(&edges, &SoftScrollEdgeGeometry::progressChanged);
    edges.setHeight(300);
    edges.setContentHeight(2000);
    EXPECT_EQ(edges.bottomProgress(), 1);
    const qsizetype before = changes.size();
    for (const double y : { 200, 400, 600, 800 })
        edges.setContentY(y);
    EXPECT_EQ(changes.size(), before + 1) << "scrolled far from both ends, only the first move writes";
    EXPECT_EQ(edges.topProgress(), 1);
}

TEST(NotchScrollEdges, PillsFadeAndShrinkIntoEitherEnd)
{
    struct Case {
        const char *what;
        double minX, maxX;
        NotchScrollEdges::EdgeFade fade;
    };
    // A visible area 300 wide with zones of 42.
    const Case cases[] = {
        { "outside both zones", 60, 120, { 1, 1 } },
        { "exactly an inset from the leading edge", 42, 100, { 1, 1 } },
        { "halfway into the leading zone", 21, 80, { 0.5, 0.96 } },
        { "at the leading edge", 0, 60, { 0, 0.92 } },
        { "at the trailing edge", 240, 300, { 0, 0.92 } },
        { "wider than the area: the larger overlap decides", -10, 279, { 0, 0.92 } },
        { "wider, both overlaps partial and equal", 21, 279, { 0.5, 0.96 } },
    };
    for (const Case &c : cases) {
        const auto fade = NotchScrollEdges::edgeFade(c.minX, c.maxX, 300, 42);
        EXPECT_NEAR(fade.opacity, c.fade.opacity, 1e-9) << c.what;
        EXPECT_NEAR(fade.scale, c.fade.scale, 1e-9) << c.what;
    }
}

TEST(NotchPanelOrder, UnseenCompletionsComeFirstNewestCompletionFirst)
{
    QList<NotchPanelOrder::Entry> entries = {
        entry(u"E"_s, 50),
        entry(u"D"_s, 40, 10, ChatDeckStatus::Completed),
        entry(u"C"_s, 30),
        entry(u"B"_s, 20, 45, ChatDeckStatus::Completed),
        entry(u"A2"_s, 10, 10, ChatDeckStatus::Completed),
        entry(u"A1"_s, 10, 10, ChatDeckStatus::Completed),
    };
    NotchPanelOrder::sort(entries);
    EXPECT_EQ(ids(entries), (QStringList{ u"B"_s, u"D"_s, u"A1"_s, u"A2"_s, u"E"_s, u"C"_s }))
        << "completion, then activity, then id; the others keep their order";

    EXPECT_EQ(NotchPanelOrder::availableStatuses(entries), QList<ChatDeckStatus>{ ChatDeckStatus::Completed });
    entries.append(entry(u"W"_s, 60, std::nullopt, ChatDeckStatus::Working));
    entries.append(entry(u"Q"_s, 60, std::nullopt, ChatDeckStatus::NeedsApproval));
    EXPECT_EQ(NotchPanelOrder::availableStatuses(entries),
        (QList<ChatDeckStatus>{ ChatDeckStatus::Working, ChatDeckStatus::Completed }))
        << "never the statuses the filter does not offer";
    EXPECT_EQ(NotchPanelOrder::keptStatus(ChatDeckStatus::Working, { ChatDeckStatus::Completed }), std::nullopt);
    EXPECT_EQ(NotchPanelOrder::keptStatus(ChatDeckStatus::Completed, { ChatDeckStatus::Completed }),
        ChatDeckStatus::Completed);
    EXPECT_EQ(NotchPanelOrder::keptProjectPath(u"/gone"_s, { u"/p/api"_s }), std::nullopt);
}

TEST(NotchPanelOrder, EmptyStateAndListHeight)
{
    EXPECT_EQ(NotchPanelOrder::emptyState(false, true).text, u"No chats yet"_s);
    EXPECT_EQ(NotchPanelOrder::emptyState(true, true),
        (NotchPanelOrder::EmptyState{ u"magnifyingglass"_s, u"No matching chats"_s }));
    EXPECT_EQ(NotchPanelOrder::emptyState(true, false).text, u"No chats in this folder"_s);
    // Chats that only the visibility age hides are not "no chats".
    EXPECT_EQ(NotchPanelOrder::emptyState(false, false, u"12 threads are older than 10 days"_s).text,
        u"12 threads are older than 10 days"_s);
    EXPECT_EQ(NotchPanelOrder::emptyState(true, false, u"12 threads are older than 10 days"_s).text,
        u"No chats in this folder"_s);

    const std::pair<double, double> heights[] = { { 0, 432 }, { 1, 432 }, { 300, 196 }, { 700, 484 }, { 2000, 592 } };
    for (const auto &[available, maximum] : heights)
        EXPECT_EQ(NotchPanelOrder::maximumListHeight(available), maximum) << available;
    EXPECT_EQ(NotchPanelOrder::listHeight({ 80, 100 }, 10, 8, 1000), 80 + 100 + 20 + 8);
    EXPECT_EQ(NotchPanelOrder::listHeight({}, 10, 8, 1000), 20);
    EXPECT_EQ(NotchPanelOrder::listHeight(QList<double>(20, 100), 10, 8, 1000), 592) << "capped";
}

TEST(NotchFloatingChatText, MonogramLabelAndPreviewHeight)
{
    struct Case {
        QString folder, title, monogram;
    };
    const Case cases[] = {
        { u"  api"_s, u"Fix login"_s, u"A"_s },
        { u""_s, u"fix login"_s, u"F"_s },
        { u"   "_s, u""_s, u"?"_s },
        { u"élan"_s, u"x"_s, u"É"_s },
        { u"👩‍💻 tools"_s, u"x"_s, u"👩‍💻"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NotchFloatingChatText::monogram(c.folder, c.title), c.monogram) << c.folder.toStdString();
    EXPECT_EQ(NotchFloatingChatText::accessibleLabel(u"Fix login"_s, ChatDeckStatus::Working), u"Fix login, Working"_s);

    const std::tuple<double, double, double> heights[] = {
        { 184, 100, 184 }, // at least 184
        { 184, 300.2, 261 }, // ceil(extent − 40)
        { 261, 301.5, 261 }, // within a point: kept
        { 261, 900, 360 }, // at most 360
    };
    for (const auto &[current, extent, expected] : heights)
        EXPECT_EQ(NotchFloatingChatText::previewHeight(current, extent), expected) << extent;
}

TEST(NotchPill, HintAndRowWidth)
{
    struct Case {
        bool deckOpen, docked, overlayOpen;
        QString hint;
        QString toolTip; // the pill names its double click while the deck is closed
    };
    const Case cases[] = {
        { true, true, true, u"Back to this chat"_s, u"Back to this chat"_s },
        { false, true, true, u"Recent chats are in the sidebar"_s,
            u"Recent chats are in the sidebar. Double-click to see all chats"_s },
        { false, false, true, u"Hide recent chats"_s, u"Hide recent chats. Double-click to see all chats"_s },
        { false, false, false, u"Show recent chats"_s, u"Show recent chats. Double-click to see all chats"_s },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NotchPill::hint(c.deckOpen, c.docked, c.overlayOpen), c.hint);
        EXPECT_EQ(NotchPill::toolTip(c.deckOpen, c.docked, c.overlayOpen), c.toolTip);
    }
    EXPECT_EQ(NotchPill::rowWidth(0, 38, 8), 0);
    EXPECT_EQ(NotchPill::rowWidth(1, 38, 8), 38);
    EXPECT_EQ(NotchPill::rowWidth(3, 38, 8), 3 * 38 + 2 * 8);
}

TEST(NotchIndicators, RingEntranceAndGlow)
{
    EXPECT_EQ(NotchIndicators::ringAngle(1234.5, true), 0);
    EXPECT_NEAR(NotchIndicators::ringAngle(1.6, false), 180, 1e-6) << "one turn every 3.2 s";

    const std::tuple<int, bool, bool, double> delays[] = {
        { 0, true, false, 0 },
        { 2, true, false, 0.06 },
        { 9, true, false, 0.15 },
        { 2, false, false, 0 },
        { 2, true, true, 0 },
        { -1, true, false, 0 },
    };
    for (const auto &[index, settling, reduced, expected] : delays)
        EXPECT_NEAR(NotchIndicators::cardEntranceDelay(index, settling, reduced), expected, 1e-9) << index;

    const ChatPreviewImageTint tint{ 1, 0.5, 0 };
    EXPECT_EQ(ChatPreviewImageTint::glowColor(tint, false, false), QColor::fromRgbF(1, 0.5, 0));
    EXPECT_EQ(ChatPreviewImageTint::glowColor(tint, true, false), std::nullopt);
    EXPECT_EQ(ChatPreviewImageTint::glowColor(tint, false, true), std::nullopt);
    EXPECT_EQ(ChatPreviewImageTint::glowColor(std::nullopt, false, false), std::nullopt);

    const auto hugging = NotchIndicators::borderLayers(0.5, 1, true, ReasoningEnergyTint::Blue);
    EXPECT_EQ(hugging.glowScaleX, 1);
    EXPECT_EQ(hugging.borderWidth, 1.3) << "never thinner than 1.3";
    EXPECT_EQ(NotchIndicators::borderLayers(0.5, 1, false, ReasoningEnergyTint::Purple).shadowRadius, 7);
}

TEST(NotchCardMetrics, FanPeekOrderGlowAndValue)
{
    EXPECT_EQ(NotchCardMetrics::fanPlacement(0, 1), NotchCardMetrics::FanPlacement{})
        << "one picture: centred, upright";
    const auto front = NotchCardMetrics::fanPlacement(2, 3);
    const auto left = NotchCardMetrics::fanPlacement(1, 3);
    const auto right = NotchCardMetrics::fanPlacement(0, 3);
    EXPECT_EQ(front.x, 0) << "the last in front, in the middle";
    EXPECT_GT(front.z, left.z);
    EXPECT_LT(left.x * right.x, 0) << "earlier ones alternate sides";
    EXPECT_GT(std::abs(right.rotation), 0);

    EXPECT_EQ(NotchCardMetrics::orderedPeekPaths({ u"a"_s, u"b"_s, u"c"_s }, { u"c"_s }),
        (QStringList{ u"c"_s, u"a"_s, u"b"_s }));
    const QHash<QString, ChatPreviewImageTint> tints = { { u"a"_s, { 1, 0, 0 } }, { u"b"_s, { 0, 1, 0 } } };
    EXPECT_EQ(NotchCardMetrics::glowTint({ u"a"_s, u"b"_s, u"c"_s }, tints), (ChatPreviewImageTint{ 0, 1, 0 }))
        << "the newest with a tint";
    EXPECT_EQ(NotchCardMetrics::glowTint({ u"c"_s }, tints), std::nullopt);
    EXPECT_EQ(NotchCardMetrics::accessibleValue(0), u"0 images"_s);
    EXPECT_EQ(NotchCardMetrics::accessibleValue(1), u"1 image"_s);
}

TEST(NotchOverlayControls, TogglesAndPills)
{
    EXPECT_EQ(NotchOverlayControls::dockToggle(true).help, u"Float recent chats as a menu"_s);
    EXPECT_EQ(NotchOverlayControls::dockToggle(false).help, u"Show recent chats as a sidebar"_s);
    EXPECT_TRUE(NotchOverlayControls::compactToggle(true).isSelected);
    EXPECT_EQ(NotchOverlayControls::settingsToggle(true).help, u"Close settings"_s);
    EXPECT_EQ(NotchOverlayControls::pillHelp(u"api"_s), u"Show chats in api"_s);
    EXPECT_EQ(NotchOverlayControls::statusPillID(ChatDeckStatus::Working), u"status:Working"_s);
}
