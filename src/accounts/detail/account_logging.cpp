#include "accounts/detail/account_logging.h"

CORVANE_LOGGING_CATEGORY(lcProviderAccounts, "ProviderAccountStore", "CORVANE_ACCOUNTS_DEBUG")
