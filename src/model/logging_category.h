#pragma once

#include <QLoggingCategory>

// The one way to declare a component's logging category. Lines print as "[<tag>] <message>"; the
// category's name is that tag and its variable is lc<tag>. Debug lines stay off unless the
// environment variable `debugSwitch` (CORVANE_<AREA>_DEBUG) is set.
#define CORVANE_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
#define CORVANE_LOGGING_CATEGORY(name, tag, debugSwitch)                                                               \
    Q_LOGGING_CATEGORY(name, tag, qEnvironmentVariableIsSet(debugSwitch) ? QtDebugMsg : QtInfoMsg)
