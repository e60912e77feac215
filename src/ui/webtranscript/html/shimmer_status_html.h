#pragma once

#include <QString>

// The status line of a working agent on the transcript page: the thinking orb's canvas and the
// shimmering status text. Pure; any thread.
namespace ShimmerStatusHtml {

// The orb's figure for a status text: the first of eight stem groups that occurs anywhere in the
// trimmed, lower-cased text ("searching", "shaping", "composing", "solving", "connecting", "weaving",
// "listening", "breathing"); "working" when none does.
QString thinkingOrbState(const QString &text);

// The status block: the orb canvas with its state and the escaped label, twice (text and data-text).
QString shimmerStatusHTML(const QString &text);

} // namespace ShimmerStatusHtml
