#pragma once

#include "viewmodel/base/background_job.h"

#include <memory>
#include <utility>

// Frees a large value (a replaced list of messages, a finished load's result) on a worker thread,
// so that the GUI thread does not spend a frame on destructors. Small values are freed at once:
// starting a worker costs more than they do. The value must be safe to destroy on another thread
// (implicitly shared Qt values and plain records are; QObjects are not).
namespace BackgroundRelease {

// Values with at least this many elements go to a worker.
inline constexpr qsizetype minimumElements = 256;

template <typename T> void releaseAlways(T value)
{
    BackgroundJob::detached([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

// An implicitly shared list goes to a worker when it is large and this is its last owner.
template <typename List> void release(List list)
{
    if (list.size() >= minimumElements && list.isDetached())
        releaseAlways(std::move(list));
}

} // namespace BackgroundRelease
