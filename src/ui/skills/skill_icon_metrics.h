#pragma once

// The measures of a skill's square icon of side `size` (points), each snapped to device pixels
// of the given scale factor (2 where there is no screen to ask).
struct SkillIconMetrics {
    double cornerRadius = 0; // 0.22 × size, at least 5, at most 12
    double symbolSize = 0; // 0.55 × size, at least 10
    double inset = 0; // 0.12 × size, at least 2
    double pictureSide = 0; // size − 2 × inset, at least 1
    int thumbnailPixels = 0; // the longer side a picture is decoded at: 2 × its side in pixels, at least 64

    bool operator==(const SkillIconMetrics &) const = default;

    static SkillIconMetrics make(double size, double scale);
};
