#include "test_environment.h"
#include "ui/webtranscript/local_file_scheme_handler.h"
#include "ui/webtranscript/popover_placement.h"
#include "ui/webtranscript/web_view_host_geometry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Handler = LocalFileSchemeHandler;

namespace {

const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

} // namespace

TEST(LocalFileScheme, TheURLNamesAnAbsolutePath)
{
    EXPECT_EQ(Handler::localFilePath(QUrl(u"cv-file://local/home/me/My%20Pic.PNG"_s)), u"/home/me/My Pic.PNG"_s);
    EXPECT_EQ(Handler::localFilePath(QUrl(u"cv-file://local"_s)), u"/local"_s);
    EXPECT_EQ(Handler::localFilePath(QUrl(u"cv-file:"_s)), QString());
}

TEST(LocalFileScheme, ServesOnlyImageFiles)
{
    const QString home = TestEnvironment::scratchHome();
    const QString png = TestEnvironment::writeFile(home + u"/My Pic.PNG"_s, pngBytes);
    const QString renamed = TestEnvironment::writeFile(home + u"/shot.jpg"_s, pngBytes);
    const QString svg = TestEnvironment::writeFile(home + u"/logo.svg"_s, "<?xml version=\"1.0\"?>\n<svg></svg>");
    const QString text = TestEnvironment::writeFile(home + u"/notes.txt"_s, "secret");
    const QString textAsImage = TestEnvironment::writeFile(home + u"/notes.png"_s, "secret");
    const QString pngAsText = TestEnvironment::writeFile(home + u"/pixel.txt"_s, pngBytes);
    const QString fifo = home + u"/pipe.png"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = home + u"/folder.png"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = home + u"/link.png"_s;
    ASSERT_TRUE(QFile::link(png, link));

    const auto served = [](const QString &path) {
        const auto image = Handler::readImage(path);
        return image ? QString::fromLatin1(image->mimeType) : QString();
    };
    EXPECT_EQ(served(png), u"image/png"_s);
    EXPECT_EQ(served(renamed), u"image/png"_s) << "the bytes decide the type";
    EXPECT_EQ(served(svg), u"image/svg+xml"_s);
    EXPECT_EQ(served(link), u"image/png"_s) << "a link to an image file";
    for (const QString &refused :
        { text, textAsImage, pngAsText, fifo, folder, home + u"/missing.png"_s, u"relative.png"_s })
        EXPECT_EQ(served(refused), QString()) << refused.toStdString();
}

TEST(LocalFileScheme, TooLargeAFileIsRefused)
{
    const QString path = TestEnvironment::scratchHome() + u"/huge.png"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes);
    ASSERT_TRUE(file.resize(Handler::maximumImageBytes + 1)); // sparse: nothing is written to disk
    file.close();
    EXPECT_FALSE(Handler::readImage(path));
}

struct HoverCase {
    QPointF anchor;
    QPointF center;
};

TEST(PopoverPlacement, HoverCardStandsBesideItsAnchorInsideTheHost)
{
    for (const HoverCase c : { HoverCase{ { 50, 40 }, { 170, 116 } }, HoverCase{ { 700, 300 }, { 580, 224 } },
             HoverCase{ { 300, 560 }, { 420, 484 } } })
        EXPECT_EQ(PopoverPlacement::hoverCardCenter(800, 600, c.anchor.x(), c.anchor.y()), c.center) << c.anchor.x();
}

struct RunCardCase {
    const char *name;
    QSizeF host;
    double anchorY;
    double contentHeight;
    QRectF frame;
    bool above;
};

// A changes card (at most 560 by 400) whose pill is centred at x 500, in a host whose top 92 lie
// under the window's bar and whose bottom 150 under the composer: the card stands wholly between
// them, below its pill where it fits there.
TEST(PopoverPlacement, RunCardsStandClearOfTheirPillBetweenTheBarAndTheComposer)
{
    for (const RunCardCase &c : {
             RunCardCase{ "BelowWhereItFits", { 1000, 900 }, 400, 130, { 220, 416, 560, 130 }, false },
             RunCardCase{ "ShorterBelowWhereBelowHasMoreRoom", { 1000, 900 }, 400, 600, { 220, 416, 560, 322 }, false },
             RunCardCase{ "AboveAPillNearTheComposer", { 1000, 900 }, 700, 130, { 220, 554, 560, 130 }, true },
             RunCardCase{ "BelowAPillUnderTheBar", { 1000, 900 }, 120, 400, { 220, 136, 560, 400 }, false },
             RunCardCase{ "AboveNeverUnderTheBar", { 1000, 720 }, 400, 300, { 220, 104, 560, 280 }, true },
         }) {
        EXPECT_EQ(PopoverPlacement::runCardFrame(
                      c.host.width(), c.host.height(), 500, c.anchorY, 560, 400, c.contentHeight, 92, 150),
            c.frame)
            << c.name;
        EXPECT_EQ(PopoverPlacement::runCardIsAbove(c.host.height(), c.anchorY, 400, c.contentHeight, 92, 150), c.above)
            << c.name;
    }
    // Without a content height the card asks for its maximum; in a narrow host it is centred.
    EXPECT_EQ(PopoverPlacement::runCardFrame(400, 300, 10, 150, 560, 400, 0, 0, 0), QRectF(12, 166, 376, 122));
    EXPECT_EQ(PopoverPlacement::runCardFrame(1000, 700, 900, 600, 520, 360, 0, 0, 0), QRectF(468, 224, 520, 360));
}

TEST(WebViewHostGeometry, ANativeViewportIsCentredAndRounded)
{
    EXPECT_EQ(WebViewHostGeometry::viewportRect({ 800, 600 }, { 400, 300 }), QRectF(200, 150, 400, 300));
    EXPECT_EQ(WebViewHostGeometry::cornerRadius({ 800, 600 }, { 400, 300 }, 500), 150);
    EXPECT_EQ(WebViewHostGeometry::viewportRect({ 800, 600 }, { 1, 300 }), QRectF(0, 0, 800, 600)) << "no viewport";
    EXPECT_EQ(WebViewHostGeometry::viewportRect({ 300, 200 }, { 400, 300 }), QRectF(0, 0, 300, 200));
}
