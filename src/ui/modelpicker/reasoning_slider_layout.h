#pragma once

// The measures of the discrete reasoning slider: a 50-point thumb that travels between 5-point
// margins of a track, one stop per label, and the stop a press at a point asks for.
namespace ReasoningSliderLayout {

inline constexpr double thumbSize = 50;
inline constexpr double trackInset = 5;

struct Layout {
    int slotCount = 1; // the labels, or 1 for fewer than two
    int clampedIndex = 0; // the selection drawn, within the stops
    double travel = 0; // how far the thumb's centre can move
    double thumbMinX = 0; // the thumb's leading edge
    double energyLevel = 0; // 0 … 1: how far the energy fill reaches
    bool operator==(const Layout &) const = default;
};
Layout layout(int labelCount, int selectedIndex, double width);

// The centre of stop `index` from the leading edge.
double stopCentre(const Layout &layout, int index);

// The stop nearest a press at `x` (halves away from zero), within 0 … labelCount − 1; 0 for no
// labels or no travel.
int stopAt(double x, double width, int labelCount);

// The stops the accessibility actions ask for: one step from the unclamped selection, kept within
// the labels (also when that is the selected stop).
int incremented(int selectedIndex, int labelCount);
int decremented(int selectedIndex, int labelCount);

} // namespace ReasoningSliderLayout
