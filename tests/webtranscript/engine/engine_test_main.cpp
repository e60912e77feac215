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
    // Offscreen, unless CORVANE_TEST_ON_DISPLAY asks for the X display that scripts/run-tests.sh
    // starts (with the accessibility bridge on, as a screen reader would have it); software
    // drawing, no GPU, no proxy (only 127.0.0.1 is reached), and no Chromium sandbox when the tests
    // run as root.
    if (qEnvironmentVariableIntValue("CORVANE_TEST_ON_DISPLAY") == 1) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    TestEnvironment::installScratchHome();
    return RUN_ALL_TESTS();
}
