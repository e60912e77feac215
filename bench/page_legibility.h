#pragma once

#include <QString>

// A function for the transcript page's scripts, cvLegible(element): whether the element draws
// legibly, that is at least 60% opaque and coloured and blurred by at most a pixel, itself and every
// element it is in.
inline QString pageLegibilityFunction()
{
    return QStringLiteral(R"(
function cvLegible(element) {
  for (let node = element; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (parseFloat(style.opacity) < 0.6) return false;
    const blur = /blur\(([\d.]+)px\)/.exec(style.filter);
    if (blur && parseFloat(blur[1]) > 1) return false;
  }
  const alpha = /rgba\([^)]*,\s*([\d.]+)\)/.exec(getComputedStyle(element).color);
  return !alpha || parseFloat(alpha[1]) >= 0.6;
}
)");
}
