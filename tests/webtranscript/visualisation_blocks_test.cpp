#include "qt_test_printers.h"
#include "ui/webtranscript/html/visualisation_blocks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VisualisationBlocks, FigureCarriesKeyAndSource)
{
    const QString skeleton
        = u"><div class=\"cv-viz-skeleton\" aria-hidden=\"true\"><span></span><span></span><span></span>"
          "<span></span><span></span><span></span><span></span></div><figcaption "
          "class=\"cv-viz-status\">Drawing visualization</figcaption></figure>"_s;
    EXPECT_EQ(VisualisationBlocks::visualizationFigureHTML(QString(), 0, true),
        u"<figure class=\"cv-viz\" data-cv-viz-key=\"0-cbf29ce484222325\" data-cv-viz-src=\"\""_s + skeleton);
    EXPECT_EQ(VisualisationBlocks::visualizationFigureHTML(u"<p>é</p>"_s, 1, false),
        u"<figure class=\"cv-viz\" data-cv-viz-key=\"1-open\" data-cv-viz-src=\"PHA+w6k8L3A+\" data-cv-viz-open=\"1\""_s
            + skeleton);
}

TEST(VisualisationBlocks, KeysFollowPositionAndSource)
{
    // FNV-1a of "a" is af63dc4c8601ec8c; hex is written without leading zeros.
    EXPECT_EQ(VisualisationBlocks::visualizationKey(u"a"_s, 0, true), u"0-af63dc4c8601ec8c"_s);
    EXPECT_EQ(VisualisationBlocks::visualizationKey(u"a"_s, 3, true), u"3-af63dc4c8601ec8c"_s);
    EXPECT_NE(VisualisationBlocks::visualizationKey(u"chart b"_s, 0, true),
        VisualisationBlocks::visualizationKey(u"chart c"_s, 0, true));
    EXPECT_EQ(VisualisationBlocks::visualizationKey(u"anything"_s, 0, false), u"0-open"_s);
}

TEST(VisualisationBlocks, LanguageIsTheFirstWordOfTheInfo)
{
    for (const QString &info : { u"viz"_s, u"VIZ"_s, u"Visualisation"_s, u"visualization"_s, u"cv-viz"_s,
             u"corvane-viz"_s, u"\tviz title=sales"_s })
        EXPECT_TRUE(VisualisationBlocks::isVisualizationLanguage(info)) << info.toStdString();
    for (const QString &info : { QString(), u"python viz"_s, u"vizz"_s, u"viz-chart"_s })
        EXPECT_FALSE(VisualisationBlocks::isVisualizationLanguage(info)) << info.toStdString();
}

TEST(VisualisationBlocks, FrameDocumentStartsWithThePolicy)
{
    const QString policy
        = u"<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; font-src data:\">"_s;
    const QString prelude = u"<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
                            "initial-scale=1\"><style>S</style><script>J</script>"_s;
    const struct {
        QString source;
        QString document;
    } cases[] = {
        { u"<html><HEAD lang=x><title>t</title></head><body>b</body></html>"_s,
            policy + u"<html><HEAD lang=x>"_s + prelude + u"<title>t</title></head><body>b</body></html>"_s },
        { u"<!doctype html><header>h</header><html>x"_s,
            policy + u"<!doctype html><header>h</header><html>"_s + prelude + u"x"_s },
        { u"<script>go()</script><head>"_s, policy + u"<script>go()</script><head>"_s + prelude },
        { u"<svg></svg>"_s, policy + u"<html><head>"_s + prelude + u"</head><body><svg></svg></body></html>"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(VisualisationBlocks::frameDocument(c.source, u"S"_s, u"J"_s), c.document) << c.source.toStdString();
}
