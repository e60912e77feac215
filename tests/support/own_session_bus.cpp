#include "own_session_bus.h"

#include "own_server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace std::chrono_literals;

namespace {

std::string g_runtimeFolder;

void removeRuntimeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_runtimeFolder, ignored);
}

std::string trimmed(std::string text)
{
    const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    std::size_t from = 0;
    while (from < text.size() && space(text[from]))
        ++from;
    return text.substr(from);
}

bool fail(const char *why)
{
    std::fprintf(stderr, "own session bus: %s\n", why);
    return false;
}

} // namespace

namespace OwnSessionBus {

bool startIfAsked()
{
    const char *asked = std::getenv("CORVANE_TEST_OWN_SESSION_BUS");
    if (!asked || std::strcmp(asked, "1") != 0)
        return true;
    const char *temporary = std::getenv("TMPDIR");
    std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/corvane-test-bus-XXXXXX";
    if (!mkdtemp(folder.data()))
        return fail("cannot make the runtime folder");
    // Removed after the servers have ended (handlers run in the reverse order of their making).
    g_runtimeFolder = folder;
    std::atexit(removeRuntimeFolder);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    const std::string session = OwnServer::start({ "dbus-daemon", "--session", "--nofork", "--print-address=3" }, 60s);
    if (session.empty())
        return fail("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
    // Each waits for the answer itself, however long a loaded machine takes to start the bus.
    const std::string accessibility = trimmed(OwnServer::run({ "dbus-send", "--session", "--print-reply=literal",
        "--reply-timeout=120000", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress" }));
    if (accessibility.empty())
        return fail("the accessibility bus did not start");
    if (OwnServer::run({ "dbus-send", "--bus=" + accessibility, "--print-reply", "--reply-timeout=120000",
                           "--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                           "org.a11y.atspi.Accessible.GetChildren" })
            .empty())
        return fail("the accessibility registry did not answer");
    return true;
}

} // namespace OwnSessionBus
