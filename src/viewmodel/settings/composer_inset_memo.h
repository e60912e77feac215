#pragma once

#include "platform/preferences.h"

// The remembered height of the conversation composer, which the start-up stage and the new-chat
// stage lay themselves out with before a composer was measured (Preferences::composerInsetHeight).
namespace ComposerInsetMemo {

inline constexpr double minimum = Preferences::composerInsetHeight.minimum;
inline constexpr double maximum = Preferences::composerInsetHeight.maximum;
inline constexpr double fallback = Preferences::composerInsetHeight.fallback;

// The stored height when it lies in 80...420, otherwise 148.
double remembered();
// Stores a measured height when it lies in 80...420 and differs from the remembered one by more
// than 1 point.
void store(double height);

} // namespace ComposerInsetMemo
