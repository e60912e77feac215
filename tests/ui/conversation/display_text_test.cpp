#include "ui/conversation/display_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ColorFromHex, ReadsSixDigitsElseGivesTheFallback)
{
    const QColor fallback(10, 132, 255);
    const QColor orange(255, 136, 0);
    for (const QString &hex : { u"#FF8800"_s, u"ff8800"_s, u"  #ff8800\n"_s, u"##FF8800#"_s })
        EXPECT_EQ(DisplayText::colorFromHex(hex, fallback), orange) << hex.toStdString();
    EXPECT_NEAR(DisplayText::colorFromHex(u"FF8800"_s, fallback).greenF(), 136.0 / 255, 1e-6);
    for (const QString &hex : { u"#FFF"_s, u"#FF880011"_s, u"#FF88G0"_s, QString(), u"0x1234"_s })
        EXPECT_EQ(DisplayText::colorFromHex(hex, fallback), fallback) << hex.toStdString();
    // A sign counts as one of the six characters, as the standard parser reads it.
    EXPECT_EQ(DisplayText::colorFromHex(u"+00001"_s, fallback), QColor(0, 0, 1));
    EXPECT_EQ(DisplayText::colorFromHex(u"-00001"_s, fallback), QColor(255, 255, 255));
}
