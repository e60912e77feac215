#pragma once

#include <QThreadPool>

#include <functional>

// Internal to the storage area: a few independent pieces of work done at once.
namespace SharedWork {

// Calls work(index) for every index below count, on threads of the pool and on the calling thread,
// and returns once every call has returned. The calling thread takes the indices that no pool thread
// has taken, so it never waits for a pool thread that has not started (the pool may be busy); one
// that starts late finds nothing to do.
void run(QThreadPool &pool, qsizetype count, const std::function<void(qsizetype)> &work);

} // namespace SharedWork
