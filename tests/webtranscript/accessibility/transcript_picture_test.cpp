// The transcript page of a fixture thread drawn in a real window on the display, with software
// rendering: the picture must show the thread. With CORVANE_SCREENSHOT_DIR set the picture is kept
// there as transcript_page.png, for a person to look at.

#include "transcript_fixture_thread.h"
#include "transcript_page_fixture.h"
#include "wait_until.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

using namespace Qt::StringLiterals;

TEST_F(TranscriptPageTest, AFixtureThreadIsDrawn)
{
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "needs an X display (scripts/run-tests.sh)";
    m_view->resize(1000, 760);
    m_view->setColor(QColor(0x1C, 0x1C, 0x1E)); // the pane's background under the transparent page
    WebTranscriptContent content;
    content.conversationID = u"picture"_s;
    content.messages = FixtureThread::messages(9);
    m_coordinator->setProperty("topPadding", 24);
    m_coordinator->setProperty("bottomPadding", 40);
    show(content);
    // The page draws its first frames after it reported ready; the window shows what it drew.
    ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.row').length >= 6"_s));
    QImage picture;
    const bool drawn = waitUntil(
        [&] {
            picture = m_view->grabWindow();
            QSet<QRgb> colours;
            for (int y = 0; y < picture.height(); y += 7) {
                for (int x = 0; x < picture.width(); x += 7)
                    colours.insert(picture.pixel(x, y));
            }
            return colours.size() > 20; // text and bubbles, not a blank window
        },
        std::chrono::seconds(20));
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + u"/transcript_page.png"_s);
    }
    EXPECT_TRUE(drawn);
}
