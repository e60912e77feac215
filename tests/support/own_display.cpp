#include "own_display.h"

#include "own_server.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

namespace {

bool g_started = false;

} // namespace

namespace OwnDisplay {

bool startIfAsked()
{
    const char *asked = std::getenv("CORVANE_TEST_OWN_DISPLAY");
    if (!asked || std::strcmp(asked, "1") != 0)
        return true;
    const std::string number = OwnServer::start(
        { "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset" }, 60s);
    if (number.empty()) {
        std::fprintf(stderr, "own display: Xvfb did not start\n");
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
