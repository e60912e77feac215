#pragma once

// The application's side of the permission bridge, for the view model: the exchange folders and
// their files (requests to show, decisions to write, the stale sweep) and the receiver of the
// bridge's change notification.
#include "agents/claude/detail/permission_bridge_exchange.h"
#include "agents/claude/detail/permission_bridge_notification.h"
