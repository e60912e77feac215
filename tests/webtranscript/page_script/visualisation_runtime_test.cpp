// Visualisation frames in the page: the document the page composes is the application's own frame
// document byte for byte (the content policy before any byte of the agent's source); frames size
// their cards within bounds; and the runtime a visualisation calls computes as documented.

#include "page_script_fixture.h"
#include "ui/webtranscript/html/visualisation_blocks.h"
#include "web_engine_test_support.h"

using namespace Qt::StringLiterals;
using PageFixtures::assistant;
using PageFixtures::user;

TEST_F(PageScriptTest, ComposedFrameDocument_IsTheApplicationsFrameDocument)
{
    show(thread({ user(u"U1"_s, u"Draw"_s) }));
    const QString styles = u"body { margin: 0; }"_s;
    const QString script = u"window.cvPrelude = 1;"_s;
    const QString sources[] = {
        u"<p>no document around it</p>"_s,
        u"<!DOCTYPE html><html lang=\"en\"><head><title>x</title></head><body>y</body></html>"_s,
        u"<HTML><HEAD data-a=\"1\">z</HEAD></HTML>"_s,
        u"<html><header>not a head</header><body></body></html>"_s,
        u"<script>early()</script><head>"_s,
        u"<head\u0085id=x>after a next-line</head>"_s,
        u"<head\uFEFFid=x>not a space to the application</head>"_s,
        u"<head"_s,
        u"<html"_s,
        u"Übersicht ✓ </script><script>alert(1)</script>"_s,
        QString(),
    };
    for (const QString &source : sources) {
        EXPECT_EQ(
            evaluate(u"cvComposeVisualizationDocument(%1, %2, %3)"_s.arg(TranscriptDocument::scriptLiteral(source),
                         TranscriptDocument::scriptLiteral(styles), TranscriptDocument::scriptLiteral(script)))
                .toString(),
            VisualisationBlocks::frameDocument(source, styles, script))
            << source.toStdString();
    }
}

TEST_F(PageScriptTest, FrameHeights_AreClampedBetween40And4000)
{
    const QString tiny
        = u"<style>html, body { margin: 0; padding: 0 !important; }</style><div style=\"height:3px\"></div>"_s;
    const QString tall
        = u"<style>html, body { margin: 0; padding: 0 !important; }</style><div style=\"height:5000px\"></div>"_s;
    show(thread({ user(u"U1"_s, u"Draw two"_s),
        assistant(u"A1"_s, u"```viz\n"_s + tiny + u"\n```\n\n```viz\n"_s + tall + u"\n```\n\nDone."_s) }));
    ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.cv-viz.is-ready').length === 2"_s));
    EXPECT_TRUE(waitForPage(u"Array.from(document.querySelectorAll('.cv-viz > iframe')).map((f) => f.style.height)"
                            ".join(' ') === '40px 4000px'"_s))
        << evaluate(u"Array.from(document.querySelectorAll('.cv-viz > iframe')).map((f) => f.style.height).join(' ')"_s)
               .toString()
               .toStdString();
    EXPECT_EQ(evaluate(u"document.querySelector('.cv-viz > iframe').getAttribute('sandbox')"_s).toString(),
        u"allow-scripts"_s);
    EXPECT_EQ(
        evaluate(u"document.querySelector('.cv-viz').getAttribute('data-cv-viz-theme')"_s).toString(), u"blue-dark"_s);
    // A height from a window that is not one of the frames is ignored.
    evaluate(u"window.postMessage({ cvVizHeight: 12 }, '*'); true"_s);
    EXPECT_TRUE(waitForPage(u"document.querySelector('.cv-viz > iframe').style.height === '40px'"_s));
}

TEST_F(PageScriptTest, VisualisationRuntime_ComputesAsDocumented)
{
    show(thread({ user(u"U1"_s, u"Draw"_s) }));
    const QString runtime = evaluate(u"cvVizRuntime.toString()"_s).toString();
    const QString theme = evaluate(u"JSON.stringify(cvVizTheme('blue', true))"_s).toString();
    const QString themeStyles = evaluate(u"cvVizThemeStyles(cvVizTheme('blue', true))"_s).toString();
    ASSERT_FALSE(runtime.isEmpty());
    WebEngineTest::Page frame;
    ASSERT_TRUE(
        frame.load(u"<!DOCTYPE html><html><head><style>"_s + themeStyles + u"</style><script>window.__cvVizTheme = "_s
            + theme + u";\n("_s + runtime + u")();</script></head><body><svg id=\"chart\"></svg></body></html>"_s));
    struct Case {
        const char *expression;
        const char *json;
    };
    const Case cases[] = {
        { "cv.ticks(0, 100)", "[0,20,40,60,80,100]" },
        { "cv.ticks(0, 1)", "[0,0.2,0.4,0.6,0.8,1]" },
        { "cv.ticks(-3, 7.5)", "[-2,0,2,4,6]" },
        { "cv.ticks(0, 7, 2)", "[0,5]" },
        { "cv.ticks(5, 5)", "[5]" },
        { "cv.color(-1)", "\"#98989D\"" },
        { "cv.color(9)", "\"#4CC6FF\"" },
        { "cv.ramp(0.5)", "\"rgb(24, 112, 246)\"" },
        { "cv.ramp(NaN)", "\"rgb(20, 30, 51)\"" },
        { "cv.ramp(7)", "\"rgb(196, 236, 255)\"" },
        { "cv.scale([0, 10], [0, 100])(2.5)", "25" },
        { "cv.scale([3, 3], [0, 100])(9)", "50" },
        { "cv.scale([0, 10], [7, 7]).invert(1)", "0" },
        { "cv.fmt(null)", "\"\u2013\"" },
        { "cv.fmt('x')", "\"\u2013\"" },
        { "cv.css('--cv-accent')", "\"#3B8AFF\"" },
        { "cv.el('circle', { r: 3, hidden: false, text: null }, document.getElementById('chart')).namespaceURI",
            "\"http://www.w3.org/2000/svg\"" },
        { "cv.el('title', { text: 'Sales' }, document.getElementById('chart')).namespaceURI",
            "\"http://www.w3.org/2000/svg\"" },
        { "(function (div) { return [div.tagName, div.style.color, div.getAttribute('data-x')]; })("
          "cv.el('div', { style: { color: 'red' }, 'data-x': 1 }))",
            "[\"DIV\",\"red\",\"1\"]" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(frame.evaluate(u"JSON.stringify(%1)"_s.arg(QLatin1StringView(c.expression))).toString(),
            QString::fromUtf8(c.json))
            << c.expression;
    }
}
