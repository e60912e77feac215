#include <gtest/gtest.h>

#if defined(CORVANE_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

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
    TestApplication app(argc, argv);
    TestEnvironment::installScratchHome();
    return RUN_ALL_TESTS();
}
