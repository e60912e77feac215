#include "ui/timeline/inline_diff_layout.h"

#include <algorithm>

double InlineDiffLayout::boxHeight(int lineCount)
{
    return std::clamp(double(lineCount) * 18.0, 120.0, 320.0);
}

double InlineDiffLayout::contentWidth(double availableWidth)
{
    return std::max(280.0, availableWidth - 14.0);
}
