#include "ui/timeline/permission_decision.h"

namespace PermissionDecision {

AgentApprovalChoice approvalChoice(Value decision)
{
    switch (decision) {
    case AllowOnce:
        return AgentApprovalChoice::AllowOnce;
    case AllowForSession:
        return AgentApprovalChoice::AllowForSession;
    case Deny:
        break;
    }
    return AgentApprovalChoice::Deny;
}

} // namespace PermissionDecision
