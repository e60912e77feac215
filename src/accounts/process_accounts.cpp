#include "accounts/process_accounts.h"

#include "accounts/provider_account_store.h"
#include "accounts/tools/cli_tool_update_service.h"

#include <QPointer>

namespace {

QPointer<ProviderAccountStore> &installedStore()
{
    static QPointer<ProviderAccountStore> store;
    return store;
}

QPointer<CLIToolUpdateService> &installedUpdates()
{
    static QPointer<CLIToolUpdateService> updates;
    return updates;
}

} // namespace

namespace ProcessAccounts {

void install(ProviderAccountStore *store, CLIToolUpdateService *updates)
{
    installedStore() = store;
    installedUpdates() = updates;
}

ProviderAccountStore *store()
{
    return installedStore().data();
}

CLIToolUpdateService *updates()
{
    return installedUpdates().data();
}

} // namespace ProcessAccounts
