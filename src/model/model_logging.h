#pragma once

#include <QLoggingCategory>

// The model's diagnostics, printed under [CorvaneModel]: stored records that could only be read
// in part, and files that had to be moved aside.
Q_DECLARE_LOGGING_CATEGORY(lcModel)
