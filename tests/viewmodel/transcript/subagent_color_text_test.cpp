#include "qt_test_printers.h"
#include "viewmodel/transcript/subagent_color_text.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SubagentColorText, Colours)
{
    EXPECT_EQ(SubagentColorText::hexColorString({ 1, 0, 0, 1 }), u"#FF0000"_s);
    EXPECT_EQ(SubagentColorText::hexColorString({ 0.5, 0.5, 0.5, 1 }), u"#808080"_s);
    EXPECT_EQ(SubagentColorText::hexColorString({ std::nan(""), 2, 0, 1 }), u"#0A84FF"_s);
}
