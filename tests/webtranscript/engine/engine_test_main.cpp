#include "own_display.h"
#include "own_session_bus.h"
#include "ui/webtranscript/transcript_page_engine.h"

#include <QGuiApplication>

#include <gtest/gtest.h>
#include <unistd.h>

namespace TestEnvironment {
void installScratchHome();
}

// The main of every test binary that runs the web engine: the engine is set up before the
// application object, as the application does it.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Offscreen, unless CORVANE_TEST_ON_DISPLAY asks for an X display (the process's own when
    // scripts/run-tests.sh asks for one, tests/support/own_display.h) with the accessibility bridge
    // on, as a screen reader would have it, and, when asked, a session bus of its own with the
    // accessibility bus and registry on it (tests/support/own_session_bus.h); software drawing, no
    // GPU, no proxy (only 127.0.0.1 is reached), and no Chromium sandbox when the tests run as root.
    if (qEnvironmentVariableIntValue("CORVANE_TEST_ON_DISPLAY") == 1) {
        if (!OwnDisplay::startIfAsked() || !OwnSessionBus::startIfAsked())
            return 1;
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_QUICK_BACKEND", "software");
    // CORVANE_TEST_REDUCED_MOTION asks the engine for the reduced-motion preference, as a desktop
    // that the engine reads it from would.
    QByteArray flags = "--disable-gpu --no-proxy-server";
    if (qEnvironmentVariableIntValue("CORVANE_TEST_REDUCED_MOTION") == 1)
        flags += " --force-prefers-reduced-motion";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    TestEnvironment::installScratchHome();
    return RUN_ALL_TESTS();
}
