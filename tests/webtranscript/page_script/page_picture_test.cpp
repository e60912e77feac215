// The transcript page of a long conversation drawn in a real window on the X display, with
// software rendering. With CORVANE_SCREENSHOT_DIR set the pictures are kept there for a person to
// look at: the conversation from its top, its middle and its end.

#include "page_script_fixture.h"
#include "rich_thread.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A small picture to attach: a gradient with a few shapes, as a PNG.
QByteArray attachmentPicture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 320);
    gradient.setColorAt(0, QColor(0x2b, 0x5f, 0xd9));
    gradient.setColorAt(1, QColor(0xc2, 0x3b, 0xd4));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(40, 40, 140, 240, 16, 16);
    painter.drawEllipse(QPoint(330, 160), 80, 80);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int distinctColours(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 5) {
        for (int x = 0; x < picture.width(); x += 5)
            colours.insert(picture.pixel(x, y));
    }
    return colours.size();
}

} // namespace

TEST_F(PageScriptTest, LongConversation_IsDrawn)
{
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "needs an X display (scripts/run-tests.sh)";
    const QString image
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/sidebar.png"_s, attachmentPicture());
    m_view->resize(980, 900);
    m_view->setColor(QColor(0x1C, 0x1C, 0x1E)); // the pane's dark backdrop under the transparent page
    m_coordinator->setProperty("topPadding", 24);
    m_coordinator->setProperty("bottomPadding", 60);
    show(RichThread::content(image, true, QDateTime::currentDateTimeUtc().addSecs(-83)));
    ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.cv-viz.is-ready').length === 1"
                            " && document.querySelector('img.attachment-image').complete"_s));
    evaluate(u"document.querySelectorAll('details.timeline-edit-disclosure').forEach((d) => d.open = true); true"_s);
    // The entrance and the frame's fade are over; what runs on is the orb and the shimmers.
    ASSERT_TRUE(waitForPage(u"document.getAnimations().every((a) => a.playState === 'finished'"
                            " || a.effect.getTiming().iterations === Infinity)"_s));

    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    const QList<std::pair<QString, QString>> places{ { u"top"_s, u"0"_s },
        { u"middle"_s, u"(document.documentElement.scrollHeight - innerHeight) / 2"_s },
        { u"end"_s, u"document.documentElement.scrollHeight"_s } };
    int shot = 0;
    for (const auto &[name, offset] : places) {
        // Scrolled, with a marker of this picture's own colour in the corner: the window shows the
        // page's new frame once its corner has that colour.
        const QColor marker = QColor::fromHsv(40 + 100 * shot++, 255, 255).toRgb();
        evaluate(u"(function () { window.scrollTo(0, %1);"
                 " let marker = document.getElementById('cv-probe-marker');"
                 " if (!marker) { marker = document.createElement('div'); marker.id = 'cv-probe-marker';"
                 "   marker.style.cssText = 'position:fixed;left:0;top:0;width:3px;height:3px;z-index:99999';"
                 "   document.body.appendChild(marker); }"
                 " marker.style.background = '%2'; })(); true"_s.arg(offset, marker.name()));
        QImage picture;
        EXPECT_TRUE(waitUntil(
            [&] {
                picture = m_view->grabWindow();
                return picture.pixelColor(1, 1).rgb() == marker.rgb();
            },
            std::chrono::seconds(20)))
            << name.toStdString() << " reaches the window";
        EXPECT_GT(distinctColours(picture), 40) << name.toStdString() << " is drawn";
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(folder + u"/transcript_rich_"_s + name + u".png"_s);
        }
    }
}
