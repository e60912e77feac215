#pragma once

// A whole window's view model over the test's ports (test_ports.h), for the window and end-to-end
// tests; a test of some features builds the window's features alone (built_features.h).

#include "test_ports.h"
#include "viewmodel/window/app_view_model.h"
