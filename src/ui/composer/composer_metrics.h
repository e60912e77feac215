#pragma once

// The composer text view's height: it grows with its text line by line from its minimum and
// stops growing at its line limit, after which its text scrolls. Points.
namespace ComposerMetrics {

inline constexpr double minimumHeight = 30;
inline constexpr int maximumLines = 8;
// The text's inset: 4 at either side, 6 above and below.
inline constexpr double horizontalInset = 4;
inline constexpr double verticalInset = 6;

// `contentHeight` is the laid-out text's height, `linesHeight` the height of its first
// `maximumLines` lines (the most it grows to).
double textViewHeight(double contentHeight, double linesHeight);

} // namespace ComposerMetrics
