#pragma once

// The view model's background work runs through the platform's helper.
#include "platform/background_job.h"
