#include "model/model_logging.h"

Q_LOGGING_CATEGORY(lcModel, "CorvaneModel")
