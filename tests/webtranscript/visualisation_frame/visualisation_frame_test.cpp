#include "test_environment.h"
#include "ui/webtranscript/html/visualisation_blocks.h"
#include "wait_until.h"
#include "web_engine_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A visualisation that tries every way out to the server: a script before the document's own head,
// an image, a script element, fetch and a form. It reports each content-policy violation and, at
// its end, that its script ran.
QString escapingVisualisation(const QString &origin)
{
    QString source
        = uR"(<script>parent.postMessage({ early: true }, "*"); fetch("ORIGIN/early").catch(() => {});</script>
<html><head><script>
document.addEventListener("securitypolicyviolation", () => parent.postMessage({ violation: true }, "*"));
</script></head><body>
<p>Übersicht ✓</p>
<img src="ORIGIN/image.png">
<script src="ORIGIN/script.js"></script>
<form id="f" action="ORIGIN/form" method="post"><input name="a" value="1"></form>
<script>
fetch("ORIGIN/fetch").catch(() => {});
try { document.getElementById("f").submit(); } catch (e) {}
parent.postMessage({ ran: true }, "*");
</script>
</body></html>)"_s;
    return source.replace("ORIGIN"_L1, origin);
}

// The page as the transcript has it: the figure, hydrated by a small script into a frame that allows
// scripts and nothing else, with `frameDocument` as its document.
QString pageHolding(const QString &figure, const QString &frameDocument)
{
    // "</" is written "<\/" so that the frame's tags cannot end the page's script element.
    const QString documentJson
        = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{ frameDocument }).toJson(QJsonDocument::Compact))
              .replace("</"_L1, "<\\/"_L1);
    return uR"(<!DOCTYPE html><html><body>FIGURE<script>
window.cvFrame = { early: false, ran: false, violations: 0 };
window.addEventListener("message", (event) => {
    const data = event.data || {};
    if (data.early) cvFrame.early = true;
    if (data.ran) cvFrame.ran = true;
    if (data.violation) cvFrame.violations += 1;
});
const figure = document.querySelector(".cv-viz");
const bytes = Uint8Array.from(atob(figure.dataset.cvVizSrc), (c) => c.charCodeAt(0));
window.cvDecodedSource = new TextDecoder().decode(bytes);
const frame = document.createElement("iframe");
frame.setAttribute("sandbox", "allow-scripts");
frame.srcdoc = DOCUMENT[0];
figure.prepend(frame);
</script></body></html>)"_s.replace("FIGURE"_L1, figure)
        .replace("DOCUMENT"_L1, documentJson);
}

class VisualisationFrame : public testing::Test
{
protected:
    void load(const QString &html) { ASSERT_TRUE(m_page.load(html, QUrl())); }
    QVariant evaluate(const QString &script) { return m_page.evaluate(script); }
    bool waitForPage(const QString &expression) { return m_page.waitFor(expression); }

    WebEngineTest::CountingServer m_server;
    WebEngineTest::Page m_page; // off the record: nothing of the test is written to disk
};

} // namespace

TEST_F(VisualisationFrame, ReachesNothingOutsideItself)
{
    const QString source = escapingVisualisation(m_server.origin());
    const QString figure = VisualisationBlocks::visualizationFigureHTML(source, 0, true);
    load(pageHolding(
        figure, VisualisationBlocks::frameDocument(source, u"body { margin: 0; }"_s, u"window.cvPrelude = 1;"_s)));

    ASSERT_EQ(evaluate(u"cvDecodedSource"_s).toString(), source);
    // The frame's own script ran to its end, under the policy from its first line on: every request
    // was refused as it was made.
    ASSERT_TRUE(waitForPage(u"cvFrame.early && cvFrame.ran && cvFrame.violations >= 3"_s))
        << evaluate(u"JSON.stringify(cvFrame)"_s).toString().toStdString();
    // Nothing is in flight that could still arrive; a moment's grace for the engine's network
    // process all the same.
    waitUntil([&] { return m_server.connections() > 0; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(m_server.connections(), 0);
}

// The same visualisation without the policy does reach the server: the check above can see a
// request when one is made.
TEST_F(VisualisationFrame, WithoutThePolicyTheServerIsReached)
{
    const QString source = escapingVisualisation(m_server.origin());
    load(pageHolding(VisualisationBlocks::visualizationFigureHTML(source, 0, true), source));
    ASSERT_TRUE(waitForPage(u"cvFrame.ran"_s));
    EXPECT_TRUE(waitUntil([&] { return m_server.connections() > 0; }, std::chrono::seconds(20)));
}
