// The token terrain's page in the real web engine, in its card in a window offscreen: it is loaded
// again only when its text changes, says when its data is bad, shows hostile titles as text and
// fetches nothing, and turns under a real pointer.

#include "ui/terrain/terrain_page_document.h"
#include "ui/terrain/usage_token_terrain_page.h"
#include "usage/usage_token_terrain.h"
#include "wait_until.h"
#include "web_engine_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerrainPlugin)

using namespace Qt::StringLiterals;

namespace {

QString payloadJson(const QList<UsageTokenTerrainProject> &projects)
{
    const UsageTokenTerrainPayload payload{ UsageTokenTerrain::makePeaks(projects, QLocale(QLocale::English)) };
    return QString::fromUtf8(QJsonDocument(payload.toJson()).toJson(QJsonDocument::Compact));
}

const QList<UsageTokenTerrainProject> twoProjects{
    { u"/work/app"_s, u"app"_s, 12, 173000 },
    { u"/work/web"_s, u"web"_s, 3, 10500 },
};

// The card in a window of its own, offscreen.
class TerrainPage : public testing::Test
{
protected:
    void show(const QString &peaksJson, QSize size = QSize(760, 334))
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/"_s);
        m_view->setInitialProperties({ { u"peaksJson"_s, peaksJson } });
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setSource(QUrl(u"qrc:/Corvane/Ui/Terrain/UsageTokenTerrainCard.qml"_s));
        ASSERT_EQ(m_view->status(), QQuickView::Ready) << m_view->errors().value(0).toString().toStdString();
        m_view->show();
        page = m_view->rootObject()->findChild<UsageTokenTerrainPage *>();
        webView = m_view->rootObject()->findChild<QQuickItem *>(u"tokenTerrainWebView"_s);
        ASSERT_TRUE(page && webView);
    }
    void setPeaksJson(const QString &json) { m_view->rootObject()->setProperty("peaksJson", json); }

    QVariant evaluate(const QString &script) { return WebEngineTest::evaluate(webView, script); }
    bool waitForPage(const QString &expression) { return WebEngineTest::waitFor(webView, expression); }
    // Waits for the page to have drawn its first frame (or failed) and gives its camera.
    bool waitForDrawn()
    {
        return waitForPage(u"!!window.cvTerrain && (cvTerrain.frames > 0 || !!cvTerrain.failure)"_s);
    }
    QVariantMap camera() { return evaluate(u"cvTerrain.view"_s).toMap(); }
    QPoint centre() const
    {
        return webView->mapToScene(QPointF(webView->width() / 2, webView->height() / 2)).toPoint();
    }

    // A real drag of the left button by (dx, dy) from the centre, in a few steps.
    void drag(int dx, int dy)
    {
        const QPoint from = centre();
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(m_view.get(), from + QPoint(dx * step / 4, dy * step / 4));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from + QPoint(dx, dy));
    }

    std::unique_ptr<QQuickView> m_view;
    UsageTokenTerrainPage *page = nullptr;
    QQuickItem *webView = nullptr;
};

TEST_F(TerrainPage, TheSameTextKeepsThePageAndItsCamera)
{
    const QString peaks = payloadJson(twoProjects);
    ASSERT_NO_FATAL_FAILURE(show(peaks));
    ASSERT_TRUE(waitForDrawn());
    EXPECT_EQ(evaluate(u"cvTerrain.labels"_s).toStringList(),
        (QStringList{ u"app (173K Tokens)"_s, u"web (10.5K Tokens)"_s }));
    EXPECT_EQ(evaluate(u"document.getElementById('terrain-title').textContent"_s).toString(), u"Activity Terrain"_s);
    EXPECT_EQ(page->documentCount(), 1);

    // A mark of this load of the page, and a turned camera.
    evaluate(u"window.loadMark = performance.timeOrigin"_s);
    drag(80, 40);
    ASSERT_TRUE(waitForPage(u"cvTerrain.view.yaw !== -0.88"_s));
    const QVariantMap turned = camera();

    // Handed the same peaks again (as a redraw of the dashboard does): no new document, so nothing
    // new for the view to load, and the same page with the same camera.
    const QUrl shown = webView->property("url").toUrl();
    setPeaksJson(QString(peaks));
    EXPECT_EQ(page->documentCount(), 1);
    EXPECT_EQ(webView->property("url").toUrl(), shown);
    EXPECT_TRUE(evaluate(u"window.loadMark === performance.timeOrigin"_s).toBool());
    EXPECT_EQ(camera(), turned);

    // Other peaks: a new document, loaded afresh with the default camera.
    setPeaksJson(payloadJson({ twoProjects.first() }));
    EXPECT_EQ(page->documentCount(), 2);
    ASSERT_TRUE(waitForPage(u"window.loadMark === undefined && !!window.cvTerrain && cvTerrain.frames > 0"_s));
    EXPECT_EQ(evaluate(u"cvTerrain.labels"_s).toStringList(), QStringList{ u"app (173K Tokens)"_s });
    EXPECT_EQ(camera(), (QVariantMap{ { u"yaw"_s, -0.88 }, { u"pitch"_s, 0.98 }, { u"distance"_s, 17.8 } }));
}

// The landscape and each summit lie inside the card, between the title and the hint, and no two
// labels cover each other: the dashboard's widths, with a lone heavy project beside light ones and with several of
// a like weight whose summits stand close.
TEST_F(TerrainPage, EverySummitAndLabelIsDrawnInsideTheCardApart)
{
    QList<UsageTokenTerrainProject> alike;
    for (int i = 0; i < 6; ++i)
        alike.append({ u"/work/p%1"_s.arg(i), u"project-%1"_s.arg(i), 4, 90000 - 4000 * i });
    const QList<UsageTokenTerrainProject> heavy{ twoProjects.first(), twoProjects.last(),
        { u"/work/docs"_s, u"docs"_s, 1, 2400 } };
    for (const QSize size : { QSize(760, 334), QSize(1000, 334) }) {
        for (const auto &projects : { heavy, alike }) {
            SCOPED_TRACE(testing::Message() << size.width() << " wide, " << projects.size() << " projects");
            ASSERT_NO_FATAL_FAILURE(show(payloadJson(projects), size));
            ASSERT_TRUE(waitForPage(u"!!window.cvTerrain && cvTerrain.frames > 0"
                                    " && cvTerrain.summits.length === %1 && innerWidth === %2"_s.arg(projects.size())
                                        .arg(size.width())));
            const QVariantMap drawn = evaluate(u"cvTerrain.drawnBounds"_s).toMap();
            const QRectF landscape(QPointF(drawn[u"left"_s].toDouble(), drawn[u"top"_s].toDouble()),
                QPointF(drawn[u"right"_s].toDouble(), drawn[u"bottom"_s].toDouble()));
            EXPECT_TRUE(QRectF(0, 40, size.width(), size.height() - 80).contains(landscape))
                << landscape.left() << "," << landscape.top() << " to " << landscape.right() << ","
                << landscape.bottom();
            for (const QVariant &at : evaluate(u"cvTerrain.summits"_s).toList()) {
                const QPointF summit(at.toMap()[u"x"_s].toDouble(), at.toMap()[u"y"_s].toDouble());
                EXPECT_TRUE(QRectF(12, 44, size.width() - 24, size.height() - 88).contains(summit))
                    << summit.x() << "," << summit.y();
            }
            QList<QRectF> boxes;
            for (const QVariant &box : evaluate(u"cvTerrain.labelBoxes"_s).toList()) {
                const QVariantMap edges = box.toMap();
                boxes.append(QRectF(edges[u"x"_s].toDouble(), edges[u"y"_s].toDouble(), edges[u"width"_s].toDouble(),
                    edges[u"height"_s].toDouble()));
            }
            ASSERT_EQ(boxes.size(), projects.size());
            for (qsizetype a = 0; a < boxes.size(); ++a) {
                EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(boxes[a])) << a;
                for (qsizetype b = a + 1; b < boxes.size(); ++b)
                    EXPECT_FALSE(boxes[a].intersects(boxes[b])) << a << " and " << b;
            }
        }
    }
}

TEST_F(TerrainPage, ADragOrbitsTheWheelZoomsAndADoubleClickResets)
{
    ASSERT_NO_FATAL_FAILURE(show(payloadJson(twoProjects)));
    ASSERT_TRUE(waitForDrawn());

    // Right and down: yaw falls by 0.0085 and pitch by 0.0065 per pixel.
    drag(60, 20);
    ASSERT_TRUE(waitForPage(u"Math.abs(cvTerrain.view.yaw - (-0.88 - 0.0085 * 60)) < 1e-9"
                            " && Math.abs(cvTerrain.view.pitch - (0.98 - 0.0065 * 20)) < 1e-9"_s))
        << QJsonDocument::fromVariant(camera()).toJson().toStdString();
    const int framesAfterDrag = evaluate(u"cvTerrain.frames"_s).toInt();
    EXPECT_GE(framesAfterDrag, 2);

    // Far up: the pitch stops at its upper bound.
    drag(0, -200);
    ASSERT_TRUE(waitForPage(u"cvTerrain.view.pitch === 1.30"_s))
        << QJsonDocument::fromVariant(camera()).toJson().toStdString();

    // The wheel turned towards the user moves the camera away, within its bounds.
    QWheelEvent wheel(QPointF(centre()), QPointF(m_view->mapToGlobal(centre())), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &wheel);
    ASSERT_TRUE(waitForPage(u"cvTerrain.view.distance > 17.8 && cvTerrain.view.distance <= 24"_s));

    // A double-click brings the default view back.
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, centre());
    ASSERT_TRUE(waitForPage(
        u"cvTerrain.view.yaw === -0.88 && cvTerrain.view.pitch === 0.98 && cvTerrain.view.distance === 17.8"_s))
        << QJsonDocument::fromVariant(camera()).toJson().toStdString();
}

TEST_F(TerrainPage, DataThatDoesNotParseIsSaidToBeUnavailable)
{
    ASSERT_NO_FATAL_FAILURE(show(u"{\"peaks\": [ {\"title\": \"app\""_s));
    ASSERT_TRUE(waitForDrawn());
    EXPECT_EQ(evaluate(u"cvTerrain.failure"_s).toString(), u"Terrain data is unavailable."_s);
    EXPECT_EQ(evaluate(u"(function () { const box = document.getElementById('terrain-fallback');"
                       " return box.hidden ? '' : box.textContent; })()"_s)
                  .toString(),
        u"Terrain data is unavailable."_s);
    EXPECT_EQ(evaluate(u"document.querySelectorAll('canvas').length"_s).toInt(), 0);

    // Parsed data without usable peaks is an empty landscape, with the overlay's default texts.
    setPeaksJson(u"{\"peaks\": 5, \"extra\": true}"_s);
    ASSERT_TRUE(waitForPage(u"!!window.cvTerrain && cvTerrain.frames > 0"_s));
    EXPECT_EQ(evaluate(u"cvTerrain.failure"_s).toString(), QString());
    EXPECT_EQ(evaluate(u"cvTerrain.labels.length"_s).toInt(), 0);
    EXPECT_TRUE(evaluate(u"document.getElementById('terrain-fallback').hidden"_s).toBool());
}

TEST_F(TerrainPage, HostileFolderNamesAreShownAsTextAndFetchNothing)
{
    WebEngineTest::CountingServer server;
    const QStringList titles{
        u"</script><script>window.injected = 1</script>"_s,
        u"<!--<script>"_s,
        u"<img src=\"%1/pixel.png\" onerror=\"window.injected = 2\">"_s.arg(server.origin()),
        u"</SCRIPT ><script>fetch('%1/leak')</script>"_s.arg(server.origin()),
    };
    QList<UsageTokenTerrainProject> projects;
    for (qsizetype i = 0; i < titles.size(); ++i)
        projects.append({ u"/work/%1"_s.arg(i), titles[i], 1, 1000 * (titles.size() - i) });
    const QString peaks = payloadJson(projects);

    // The page's own three script elements are the only ones in its text.
    const QString html = TerrainPageDocument::html(peaks);
    EXPECT_EQ(html.count(u"<script"_s, Qt::CaseInsensitive), 3);
    EXPECT_EQ(html.count(u"</script"_s, Qt::CaseInsensitive), 3);
    EXPECT_FALSE(html.contains(u"<!--"_s));

    ASSERT_NO_FATAL_FAILURE(show(peaks));
    ASSERT_TRUE(waitForDrawn());
    EXPECT_EQ(evaluate(u"cvTerrain.failure"_s).toString(), QString());
    QStringList labels;
    for (qsizetype i = 0; i < titles.size(); ++i)
        labels.append(
            titles[i] + u" ("_s + UsageTokenTerrain::compactTokenCount(1000 * (titles.size() - i)) + u" Tokens)"_s);
    EXPECT_EQ(evaluate(u"cvTerrain.labels"_s).toStringList(), labels);
    EXPECT_TRUE(evaluate(u"window.injected === undefined && document.scripts.length === 3"
                         " && document.images.length === 0"_s)
                    .toBool());
    // The page asked for nothing; had it tried while loading, the server would have counted that
    // connection before the test's own.
    ASSERT_TRUE(waitForPage(u"document.readyState === 'complete'"_s));
    EXPECT_EQ(server.connectionsBeforeProbe(), 0);
}

TEST(TerrainPageDocument, DataBlocksHoldTheirTextWithLessThanSignsEscaped)
{
    EXPECT_EQ(
        TerrainPageDocument::scriptSafe(u"{\"t\":\"</script><!--\"}"_s), u"{\"t\":\"\\u003c/script>\\u003c!--\"}"_s);
    // The escaped text is the same JSON value.
    const QString json = payloadJson({ { u"/p"_s, u"a</b><c"_s, 1, 2 } });
    EXPECT_EQ(QJsonDocument::fromJson(TerrainPageDocument::scriptSafe(json).toUtf8()),
        QJsonDocument::fromJson(json.toUtf8()));
    // The page runs its own script only: the content policy names its hash and allows no request.
    const QString html = TerrainPageDocument::html(json);
    EXPECT_TRUE(html.contains(u"default-src 'none'; script-src 'sha256-"_s));
    EXPECT_FALSE(html.contains(u"script-src 'unsafe-inline'"_s));
}

} // namespace
