#pragma once

#include <QLoggingCategory>

// Transcript storage diagnostics under [CorvaneStorage]; debug lines (listing counts, cache
// entries dropped) only with CORVANE_STORAGE_DEBUG set. The readers themselves report nothing.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
