#include "own_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<pid_t> g_servers;

// Asks each server to end, and ends it if it has not within a few seconds: a server that still
// flushes to a client which no longer reads (this process, waiting here) can outlast its SIGTERM,
// and the test would then hang until ctest's timeout.
void endServer(pid_t server)
{
    kill(server, SIGTERM);
    constexpr int patienceMs = 5000;
    constexpr int stepMs = 20;
    for (int waited = 0; waited < patienceMs; waited += stepMs) {
        const pid_t ended = waitpid(server, nullptr, WNOHANG);
        if (ended == server || (ended < 0 && errno != EINTR))
            return;
        const timespec step{ 0, stepMs * 1'000'000L };
        nanosleep(&step, nullptr);
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}

// The last started ends first: a session bus before the display its services may use.
void endServers()
{
    while (!g_servers.empty()) {
        endServer(g_servers.back());
        g_servers.pop_back();
    }
}

// Reads a line from the descriptor within the time given.
std::string readLine(int fd, int timeoutMs)
{
    std::string line;
    while (line.empty() || line.back() != '\n') {
        pollfd ready{ fd, POLLIN, 0 };
        const int polled = poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        char chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        line.append(chunk, std::size_t(got));
    }
    line.pop_back();
    return line;
}

std::vector<char *> argumentsOf(const std::vector<std::string> &command)
{
    std::vector<char *> arguments;
    for (const std::string &argument : command)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

namespace OwnServer {

std::string start(const std::vector<std::string> &command, std::chrono::milliseconds wait)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("own server: pipe");
        return {};
    }
    std::vector<char *> arguments = argumentsOf(command);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("own server: fork");
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        // The server ends with the test, also when the test crashes or is killed at its time-out.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // The server writes its line to descriptor 3, which must stay open across exec.
        if (fds[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(fds[1], 3);
        execvp(arguments.front(), arguments.data());
        _exit(127);
    }
    close(fds[1]);
    if (g_servers.empty())
        std::atexit(endServers);
    g_servers.push_back(child);
    const std::string line = readLine(fds[0], int(wait.count()));
    close(fds[0]);
    if (line.empty()) {
        endServer(child);
        g_servers.pop_back();
    }
    return line;
}

std::string run(const std::vector<std::string> &command)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    std::vector<char *> arguments = argumentsOf(command);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execvp(arguments.front(), arguments.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(chunk, std::size_t(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

} // namespace OwnServer
