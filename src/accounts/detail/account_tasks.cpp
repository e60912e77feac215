#include "accounts/detail/account_tasks.h"

#include <atomic>

namespace AccountTasks {

namespace {
std::atomic<int> runningTasks{ 0 };
}

namespace detail {

void started()
{
    ++runningTasks;
}

void finished()
{
    --runningTasks;
}

} // namespace detail

int running()
{
    return runningTasks.load();
}

} // namespace AccountTasks
