#include "computeruse/helper/cursor_overlay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ComputerUseHelper::Overlay;

TEST(CursorOverlayCommand, ColoursAreHexDigitsOrWhite)
{
    const QList<std::pair<QString, QColor>> cases{
        { u"#abc"_s, QColor(0xaa, 0xbb, 0xcc) },
        { u"14B8A6"_s, QColor(0x14, 0xb8, 0xa6) },
        { u" #FF0000 "_s, QColor(0xff, 0, 0) },
        { u"blue"_s, Qt::white },
        { u"#abcd"_s, Qt::white },
        { u"#ggg"_s, Qt::white },
        { u""_s, Qt::white },
    };
    for (const auto &[text, colour] : cases)
        EXPECT_EQ(parseColor(text), colour) << text.toStdString();
}

TEST(CursorOverlayCommand, ValuesAreReadLenientlyWithDefaultsAndBounds)
{
    EXPECT_FALSE(parseCommand("not json"));
    EXPECT_FALSE(parseCommand("[1, 2]"));

    const std::optional<Command> defaults = parseCommand("{}");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->kind, Command::Kind::Move);
    EXPECT_EQ(defaults->duration, 0.20);
    EXPECT_TRUE(defaults->pulse);
    EXPECT_EQ(defaults->postDelay, 0.05);
    EXPECT_EQ(defaults->idleTimeout, 900);
    EXPECT_EQ(defaults->style.kind, u"arrow"_s);
    EXPECT_EQ(defaults->style.size, 28);
    EXPECT_EQ(defaults->style.pulseColor, QColor(0x14, 0xb8, 0xa6));
    EXPECT_FALSE(defaults->style.hotspotX);

    const std::optional<Command> lenient = parseCommand(R"({"command": " WAIT ", "start_x": "12", "start_y": 30,
        "duration": -1, "pulse": "No", "post_delay": "x", "idle_timeout": 1, "size": 500, "kind": "sparkle",
        "tint": "#abc", "target_pid": "77", "wiggle_degrees": 90, "wiggle_period": 0.1, "hotspot_x": 3,
        "hotspot_y": "4"})");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->kind, Command::Kind::Wait);
    EXPECT_EQ(lenient->end, QPointF(12, 30)) << "a wait without an end rocks at its start";
    EXPECT_EQ(lenient->duration, 0);
    EXPECT_FALSE(lenient->pulse);
    EXPECT_EQ(lenient->postDelay, 0.05);
    EXPECT_EQ(lenient->idleTimeout, 5);
    EXPECT_EQ(lenient->style.size, 128);
    EXPECT_EQ(lenient->style.kind, u"arrow"_s);
    EXPECT_EQ(lenient->style.tint, QColor(0xaa, 0xbb, 0xcc));
    EXPECT_EQ(lenient->targetPid, 77);
    EXPECT_EQ(lenient->wiggleDegrees, 45);
    EXPECT_EQ(lenient->wigglePeriod, 0.6);
    EXPECT_EQ(lenient->style.hotspotX, 3);
    EXPECT_EQ(lenient->style.hotspotY, 4);

    for (const auto &[line, kind] : { std::pair{ R"({"command": "hide"})", Command::Kind::Hide },
             std::pair{ R"({"command": "Close"})", Command::Kind::Close },
             std::pair{ R"({"command": "jump"})", Command::Kind::Move } })
        EXPECT_EQ(parseCommand(line)->kind, kind) << line;
}

TEST(CursorOverlayPath, TheGlideStartsAndEndsOnItsPointsAndBowsUp)
{
    const QPointF start(100, 500);
    const QPointF end(700, 500);
    EXPECT_EQ(glidePoint(start, end, 0), start);
    EXPECT_EQ(glidePoint(start, end, 1), end);
    const QPointF middle = glidePoint(start, end, 0.5);
    EXPECT_LT(middle.y(), 500) << "up the screen on the way";
    EXPECT_GT(middle.x(), 100);
    EXPECT_LT(middle.x(), 700);
    EXPECT_LT(glidePoint(end, start, 0.5).y(), 500) << "both ways";
}

TEST(CursorOverlayPicture, TheHotSpotIsWhereAPointerPicturePoints)
{
    // A faint pixel on row 0 and a solid triangle from row 2: the solid row is near enough.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(10, 0, qRgba(0, 0, 0, 40));
    for (int y = 2; y < 32; ++y) {
        for (int x = 4; x < 4 + y / 2 + 3; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 255));
    }
    const std::optional<QPointF> spot = detectedHotSpot(image);
    ASSERT_TRUE(spot);
    EXPECT_NEAR(spot->x(), 5.5, 0.01);
    EXPECT_EQ(spot->y(), 2 + 1);

    // Far below the first visible row, the first row stands.
    QImage late(32, 32, QImage::Format_ARGB32);
    late.fill(Qt::transparent);
    late.setPixel(20, 0, qRgba(0, 0, 0, 200));
    for (int x = 0; x < 8; ++x)
        late.setPixel(x, 20, qRgba(0, 0, 0, 255));
    EXPECT_EQ(detectedHotSpot(late), QPointF(20, 1));

    QImage empty(8, 8, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_FALSE(detectedHotSpot(empty));
}
