#pragma once

#include "model/logging_category.h"

// The model's diagnostics, printed under [CorvaneModel]: stored records that could only be read
// in part, and files that had to be moved aside.
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneModel)
