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
    // No display unless the test runs under one (the accessibility and picture tests), no GPU, no
    // proxy (only 127.0.0.1 is reached), and no Chromium sandbox when the tests run as root.
    qputenv("QT_QPA_PLATFORM",
        qgetenv("CORVANE_TEST_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("CORVANE_TEST_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    TestEnvironment::installScratchHome();
    return RUN_ALL_TESTS();
}
