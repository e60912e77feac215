#include "model/pending_sidebar_thread.h"

#include "model/text_order.h"

bool pendingSidebarThreadPrecedes(const PendingSidebarThread &a, const PendingSidebarThread &b)
{
    if (a.modifiedAt != b.modifiedAt)
        return a.modifiedAt > b.modifiedAt;
    return textPrecedes(a.id, b.id);
}
