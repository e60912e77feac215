#include "storage/detail/storage_logging.h"

CORVANE_LOGGING_CATEGORY(lcCorvaneStorage, "CorvaneStorage", "CORVANE_STORAGE_DEBUG")
