#include "own_display.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_server = -1;
bool g_started = false;

// Asks the server to end, and ends it if it has not within a few seconds: a server that still
// flushes to a client which no longer reads (this process, waiting here) can outlast its SIGTERM,
// and the test would then hang until ctest's timeout.
void endServer()
{
    if (g_server <= 0)
        return;
    kill(g_server, SIGTERM);
    constexpr int patienceMs = 5000;
    constexpr int stepMs = 20;
    for (int waited = 0; waited < patienceMs; waited += stepMs) {
        const pid_t ended = waitpid(g_server, nullptr, WNOHANG);
        if (ended == g_server || (ended < 0 && errno != EINTR)) {
            g_server = -1;
            return;
        }
        const timespec step{ 0, stepMs * 1'000'000L };
        nanosleep(&step, nullptr);
    }
    kill(g_server, SIGKILL);
    waitpid(g_server, nullptr, 0);
    g_server = -1;
}

// Reads the display number the server writes once it accepts connections, within the time given.
std::string readDisplayNumber(int fd, int timeoutMs)
{
    std::string number;
    while (number.empty() || number.back() != '\n') {
        pollfd ready{ fd, POLLIN, 0 };
        const int polled = poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        char chunk[16];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        number.append(chunk, std::size_t(got));
    }
    number.pop_back();
    return number;
}

} // namespace

namespace OwnDisplay {

bool startIfAsked()
{
    const char *asked = std::getenv("CORVANE_TEST_OWN_DISPLAY");
    if (!asked || std::strcmp(asked, "1") != 0)
        return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("own display: pipe");
        return false;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("own display: fork");
        return false;
    }
    if (child == 0) {
        // The server ends with the test, also when the test crashes or is killed at its time-out.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // The server writes its number to descriptor 3, which must stay open across exec.
        if (fds[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(fds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset",
            static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    g_server = child;
    std::atexit(endServer);
    const std::string number = readDisplayNumber(fds[0], 60000);
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "own display: Xvfb did not start\n");
        endServer();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // The server takes local clients without a cookie; the one given is the outer display's, and
    // clients that find no cookie for this display in it take a slower way around.
    unsetenv("XAUTHORITY");
    g_started = true;
    return true;
}

void parkPointer()
{
    if (g_started)
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

} // namespace OwnDisplay
