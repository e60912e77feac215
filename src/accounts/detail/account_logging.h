#pragma once

#include "model/logging_category.h"

// Diagnostics of the account store and its folders, printed under [ProviderAccountStore];
// CORVANE_ACCOUNTS_DEBUG=1 adds debug lines. Never a token, key or credential.
CORVANE_DECLARE_LOGGING_CATEGORY(lcProviderAccounts)
