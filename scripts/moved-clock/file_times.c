// Preloaded beside libfaketime by scripts/run-tests-moved-clock.sh. libfaketime moves what a
// process reads of the clock, but the kernel still stamps files with the real time, and the stat
// calls Qt and glibc make today (statx, fstatat) pass libfaketime by. So a file written "now" would
// look a year old to a process whose clock was moved a year ahead. This shim moves the times of
// every stat result by the same offset and moves them back on the way in (utimensat, futimens and
// the older calls), so that file times and the clock agree in every process that preloads it.
// libfaketime moves the monotonic clock too (to the moved date), but not the deadlines of
// pthread_cond_clockwait (what std::condition_variable waits with), which the kernel reads on its
// own clock: those are moved back here as well.
//
// MOVED_CLOCK_OFFSET is the offset in whole seconds (negative moves back).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

static long long offset(void)
{
    static int known;
    static long long seconds;
    if (!known) {
        const char *text = getenv("MOVED_CLOCK_OFFSET");
        seconds = text ? strtoll(text, NULL, 10) : 0;
        known = 1;
    }
    return seconds;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static void moveStat(struct stat *st)
{
    st->st_atim.tv_sec += offset();
    st->st_mtim.tv_sec += offset();
    st->st_ctim.tv_sec += offset();
}

static void moveStat64(struct stat64 *st)
{
    st->st_atim.tv_sec += offset();
    st->st_mtim.tv_sec += offset();
    st->st_ctim.tv_sec += offset();
}

#define STAT_WRAPPER(name, type, mover, params, args)                                                          \
    int name params                                                                                            \
    {                                                                                                          \
        const int result = REAL(name) args;                                                                    \
        if (result == 0)                                                                                       \
            mover(st);                                                                                         \
        return result;                                                                                         \
    }

STAT_WRAPPER(stat, struct stat, moveStat, (const char *path, struct stat *st), (path, st))
STAT_WRAPPER(lstat, struct stat, moveStat, (const char *path, struct stat *st), (path, st))
STAT_WRAPPER(fstat, struct stat, moveStat, (int fd, struct stat *st), (fd, st))
STAT_WRAPPER(fstatat, struct stat, moveStat, (int dir, const char *path, struct stat *st, int flags),
    (dir, path, st, flags))
STAT_WRAPPER(stat64, struct stat64, moveStat64, (const char *path, struct stat64 *st), (path, st))
STAT_WRAPPER(lstat64, struct stat64, moveStat64, (const char *path, struct stat64 *st), (path, st))
STAT_WRAPPER(fstat64, struct stat64, moveStat64, (int fd, struct stat64 *st), (fd, st))
STAT_WRAPPER(fstatat64, struct stat64, moveStat64, (int dir, const char *path, struct stat64 *st, int flags),
    (dir, path, st, flags))

int statx(int dir, const char *path, int flags, unsigned int mask, struct statx *st)
{
    const int result = REAL(statx)(dir, path, flags, mask, st);
    if (result == 0) {
        st->stx_atime.tv_sec += offset();
        st->stx_mtime.tv_sec += offset();
        st->stx_ctime.tv_sec += offset();
        st->stx_btime.tv_sec += offset();
    }
    return result;
}

// Times given to the kernel come from the moved clock: move them back. UTIME_NOW and UTIME_OMIT
// are markers, not times.
static const struct timespec *unmoved(const struct timespec *times, struct timespec *copy)
{
    if (!times)
        return NULL;
    for (int i = 0; i < 2; ++i) {
        copy[i] = times[i];
        if (copy[i].tv_nsec != UTIME_NOW && copy[i].tv_nsec != UTIME_OMIT)
            copy[i].tv_sec -= offset();
    }
    return copy;
}

int utimensat(int dir, const char *path, const struct timespec times[2], int flags)
{
    struct timespec copy[2];
    return REAL(utimensat)(dir, path, unmoved(times, copy), flags);
}

int futimens(int fd, const struct timespec times[2])
{
    struct timespec copy[2];
    return REAL(futimens)(fd, unmoved(times, copy));
}

static const struct timeval *unmovedValues(const struct timeval *times, struct timeval *copy)
{
    if (!times)
        return NULL;
    copy[0] = times[0];
    copy[1] = times[1];
    copy[0].tv_sec -= offset();
    copy[1].tv_sec -= offset();
    return copy;
}

int utimes(const char *path, const struct timeval times[2])
{
    struct timeval copy[2];
    return REAL(utimes)(path, unmovedValues(times, copy));
}

int lutimes(const char *path, const struct timeval times[2])
{
    struct timeval copy[2];
    return REAL(lutimes)(path, unmovedValues(times, copy));
}

int futimes(int fd, const struct timeval times[2])
{
    struct timeval copy[2];
    return REAL(futimes)(fd, unmovedValues(times, copy));
}

int utime(const char *path, const struct utimbuf *times)
{
    if (!times)
        return REAL(utime)(path, NULL);
    struct utimbuf copy = *times;
    copy.actime -= offset();
    copy.modtime -= offset();
    return REAL(utime)(path, &copy);
}

int pthread_cond_clockwait(pthread_cond_t *condition, pthread_mutex_t *mutex, clockid_t clock, const struct timespec *deadline)
{
    // The deadline is on the clock as this process reads it (moved); the kernel reads its own.
    struct timespec moved, real;
    clock_gettime(clock, &moved);
    syscall(SYS_clock_gettime, clock, &real);
    long long nanoseconds = (long long)deadline->tv_sec * 1000000000LL + deadline->tv_nsec
        - ((long long)moved.tv_sec - real.tv_sec) * 1000000000LL - ((long long)moved.tv_nsec - real.tv_nsec);
    if (nanoseconds < 0)
        nanoseconds = 0;
    const struct timespec unmovedDeadline = { nanoseconds / 1000000000LL, nanoseconds % 1000000000LL };
    return REAL(pthread_cond_clockwait)(condition, mutex, clock, &unmovedDeadline);
}
