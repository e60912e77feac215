#include "storage/storage_logging.h"

Q_LOGGING_CATEGORY(
    lcStorage, "CorvaneStorage", qEnvironmentVariableIsSet("CORVANE_STORAGE_DEBUG") ? QtDebugMsg : QtInfoMsg)
