#include "qt_test_printers.h"
#include "ui/webtranscript/html/page_images.h"

#include <QImage>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QImage decoded(const QString &dataURL)
{
    const QLatin1StringView prefix{ "data:image/png;base64," };
    if (!dataURL.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(dataURL.sliced(prefix.size()).toLatin1()), "PNG");
}

// The bounding box of the pixels that are not fully transparent.
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

TEST(PageImages, EveryTimelineSymbolIsADrawnPng)
{
    const QHash<QString, QString> &urls = PageImages::timelineSymbolImageURLs();
    EXPECT_EQ(urls.size(), 15);
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const QImage image = decoded(*it);
        ASSERT_FALSE(image.isNull()) << it.key().toStdString();
        EXPECT_EQ(image.size(), QSize(28, 28)) << it.key().toStdString();
        EXPECT_TRUE(inkBounds(image).isValid()) << it.key().toStdString() << " draws nothing";
    }
    EXPECT_FALSE(PageImages::symbolImageURL(u"no.such.symbol"_s, 14, PageImages::SymbolWeight::Regular));
    EXPECT_FALSE(PageImages::symbolImageURL(u"../providers/claude"_s, 14, PageImages::SymbolWeight::Regular));
    EXPECT_EQ(decoded(PageImages::skillIconImageURL()).size(), QSize(22, 22));
}

TEST(PageImages, ProviderIconsAreScaledOntoTheirCanvas)
{
    const QHash<QString, QString> &urls = PageImages::providerIconImageURLs();
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(urls.value(u"kimi"_s), urls.value(u"kimi-modal"_s));
    const QImage claude = decoded(urls.value(u"claude"_s));
    const QImage codex = decoded(urls.value(u"codex"_s));
    ASSERT_EQ(claude.size(), QSize(56, 56));
    // The Claude artwork fills a 24.64-point square centred on the 28-point canvas (a 1.68-point
    // margin); the Codex square is about 49.7 points, so only its centre lands on the canvas.
    const QRect claudeInk = inkBounds(claude);
    EXPECT_NEAR(claudeInk.left(), 4, 2);
    EXPECT_NEAR(claudeInk.right(), 51, 2);
    const QRect codexInk = inkBounds(codex);
    EXPECT_GT(codexInk.left(), 0);
    EXPECT_LT(codexInk.right(), 55);
}

TEST(PageImages, ConcurrentFirstUseBuildsOneSet)
{
    const QList<int> runs{ 0, 1, 2, 3, 4, 5, 6, 7 };
    const QList<const QHash<QString, QString> *> seen
        = QtConcurrent::blockingMapped(runs, [](int) { return &PageImages::timelineSymbolImageURLs(); });
    for (const auto *set : seen)
        EXPECT_EQ(set, seen.first());
}
