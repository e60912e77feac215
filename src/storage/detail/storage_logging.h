#pragma once

#include "model/logging_category.h"

// Transcript storage diagnostics under [CorvaneStorage]; debug lines (listing counts, cache
// entries dropped) only with CORVANE_STORAGE_DEBUG set. The readers themselves report nothing.
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneStorage)
