#pragma once

#include <QtGlobal>

#include <vector>

// A synthesized sound: two equally long channels of 32-bit float samples (left, right) and the
// sample rate they were rendered at.
struct RenderedCue {
    std::vector<float> left;
    std::vector<float> right;
    double sampleRate = 0;

    qsizetype frameCount() const { return qsizetype(left.size()); }
    bool operator==(const RenderedCue &) const = default;
};
