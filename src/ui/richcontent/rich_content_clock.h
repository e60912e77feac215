#pragma once

#include "platform/clock.h"

// The clock that times the rich content views' delays (the deferred parse, the streaming commits,
// the reveal's teardown): the system clock, or the virtual clock of a test that set one before it
// creates the views. GUI thread.
namespace RichContentClock {

Clock &clock();

// Null restores the system clock.
void setForTesting(Clock *clock);

} // namespace RichContentClock
