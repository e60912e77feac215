#pragma once

class CLIToolUpdateService;
class ProviderAccountStore;

// The process's account store and CLI tool update service, which every window shares. The
// application installs them once at start; a process that installed none (a view test) has none,
// and its windows show no account views and start no update checks. GUI thread only; whoever
// installs them keeps them alive until every window is gone.
namespace ProcessAccounts {

void install(ProviderAccountStore *store, CLIToolUpdateService *updates);
ProviderAccountStore *store();
CLIToolUpdateService *updates();

} // namespace ProcessAccounts
