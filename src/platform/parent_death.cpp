#include "platform/parent_death.h"

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace ParentDeath {

bool armInChild(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return true; // a kernel without it: the child runs as before
    // The parent may have ended between the fork and the prctl: the signal then never comes.
    return ::getppid() == parent;
}

void followParent()
{
    const pid_t parent = ::getppid();
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() != parent)
        std::_Exit(0);
}

} // namespace ParentDeath
