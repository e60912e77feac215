#include <gtest/gtest.h>

#if defined(CORVANE_TEST_GUI)
#include "own_display.h"

#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(CORVANE_TEST_WEB_ENGINE)
#include "ui/webtranscript/transcript_page_engine.h"
#endif

#include <unistd.h>

namespace TestEnvironment {
void installScratchHome();
}

// The main of every test binary: a Qt application object and a scratch home around each test.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery at build time) needs no application, and a GUI one
    // could not start there without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
#if defined(CORVANE_TEST_WEB_ENGINE)
    // The transcript page's engine, set up before the application object as the application does
    // it: software drawing, no proxy (only 127.0.0.1 is reached), no Chromium sandbox as root.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TranscriptPageEngine::initializeBeforeApplication();
#endif
    // As root the tests run as a sandbox, which claude takes Full access from (their CLI runs have
    // IS_SANDBOX=1 too); a test of the refusal clears it.
    if (geteuid() == 0)
        qputenv("IS_SANDBOX", "1");
#if defined(CORVANE_TEST_GUI)
    if (!OwnDisplay::startIfAsked())
        return 1;
#endif
    TestApplication app(argc, argv);
#if defined(CORVANE_TEST_GUI)
    OwnDisplay::parkPointer();
#endif
    TestEnvironment::installScratchHome();
    return RUN_ALL_TESTS();
}
