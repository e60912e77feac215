#include "model/model_logging.h"

CORVANE_LOGGING_CATEGORY(lcCorvaneModel, "CorvaneModel", "CORVANE_MODEL_DEBUG")
