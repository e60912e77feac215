#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "ui/gauntlet/gauntlet_images.h"
#include "ui/gauntlet/gauntlet_palette.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletPlugin)

using namespace Qt::StringLiterals;

namespace {

struct Rgb {
    double red, green, blue, alpha;
};

void expectColor(const QColor &color, Rgb expected)
{
    EXPECT_NEAR(color.redF(), expected.red, 1e-4);
    EXPECT_NEAR(color.greenF(), expected.green, 1e-4);
    EXPECT_NEAR(color.blueF(), expected.blue, 1e-4);
    EXPECT_NEAR(color.alphaF(), expected.alpha, 1e-4);
}

struct GradientCase {
    const char *name;
    GauntletPalette::LinearGradient (*make)();
    QPointF start, end;
    double locations[4];
    Rgb colors[4];
};

class Gradients : public testing::TestWithParam<GradientCase>
{
};

TEST_P(Gradients, PlacesItsStopsAndRunsItsWay)
{
    const GradientCase &c = GetParam();
    const GauntletPalette::LinearGradient gradient = c.make();
    EXPECT_EQ(gradient.start, c.start);
    EXPECT_EQ(gradient.end, c.end);
    ASSERT_EQ(gradient.stops.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(gradient.stops[i].first, c.locations[i], 1e-9);
        expectColor(gradient.stops[i].second, c.colors[i]);
    }
    // Made afresh each time, the same each time.
    EXPECT_EQ(c.make(), gradient);
}

INSTANTIATE_TEST_SUITE_P(GauntletPalette, Gradients,
    testing::Values(
        // Night: uneven stops, diagonal.
        GradientCase{ "Night", &GauntletPalette::nightGradient, { 0, 0 }, { 1, 1 }, { 0, 0.34, 0.66, 1 },
            { { 0.055, 0.055, 0.125, 1 }, { 0.12, 0.102, 0.258, 1 }, { 0.259, 0.125, 0.408, 1 },
                { 0.071, 0.204, 0.329, 1 } } },
        // Aurora: the palette's colours at their opacities, evenly spaced, diagonal.
        GradientCase{ "Aurora", &GauntletPalette::auroraGradient, { 0, 0 }, { 1, 1 }, { 0, 1.0 / 3, 2.0 / 3, 1 },
            { { 0.9, 0.93, 0.98, 0.34 }, { 0.44, 0.84, 1.0, 0.44 }, { 0.48, 0.36, 1.0, 0.4 },
                { 0.94, 0.46, 1.0, 0.3 } } },
        // Ivory: evenly spaced, left to right through the vertical centre.
        GradientCase{ "Ivory", &GauntletPalette::ivoryGradient, { 0, 0.5 }, { 1, 0.5 }, { 0, 1.0 / 3, 2.0 / 3, 1 },
            { { 0.94, 0.97, 1.0, 1 }, { 0.72, 0.87, 1.0, 1 }, { 0.8, 0.75, 1.0, 1 }, { 0.96, 0.82, 1.0, 1 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GauntletPalette, Colors_AreOpaqueSrgbWithTheirComponents)
{
    expectColor(GauntletPalette::frost(), { 0.9, 0.93, 0.98, 1 });
    expectColor(GauntletPalette::cyan(), { 0.44, 0.84, 1.0, 1 });
    expectColor(GauntletPalette::violet(), { 0.48, 0.36, 1.0, 1 });
    expectColor(GauntletPalette::magenta(), { 0.94, 0.46, 1.0, 1 });
    expectColor(GauntletPalette::voidColor(), { 0.025, 0.026, 0.045, 1 });
    // Shared: every call hands out the same object.
    EXPECT_EQ(&GauntletPalette::cyan(), &GauntletPalette::cyan());
}

TEST(GauntletPalette, Spectrum_HasFiveColoursAndClosesOnFrost)
{
    const QList<QColor> &spectrum = GauntletPalette::spectrum();
    ASSERT_EQ(spectrum.size(), 5);
    EXPECT_EQ(spectrum.first(), GauntletPalette::frost());
    EXPECT_EQ(spectrum.last(), spectrum.first());
    EXPECT_EQ(spectrum[1], GauntletPalette::cyan());
    EXPECT_EQ(spectrum[2], GauntletPalette::violet());
    EXPECT_EQ(spectrum[3], GauntletPalette::magenta());
}

TEST(GauntletPalette, WithOpacity_MultipliesTheOpacityAlreadyThere)
{
    expectColor(GauntletPalette::withOpacity(GauntletPalette::cyan(), 0.5), { 0.44, 0.84, 1.0, 0.5 });
    expectColor(GauntletPalette::withOpacity(GauntletPalette::withOpacity(GauntletPalette::cyan(), 0.5), 0.5),
        { 0.44, 0.84, 1.0, 0.25 });
}

TEST(GauntletPalette, Over_LaysTheUnitPointsOnTheBox)
{
    const QLinearGradient diagonal = GauntletPalette::nightGradient().over(QRectF(10, 20, 100, 40));
    EXPECT_EQ(diagonal.start(), QPointF(10, 20));
    EXPECT_EQ(diagonal.finalStop(), QPointF(110, 60));
    const QLinearGradient horizontal = GauntletPalette::ivoryGradient().over(QRectF(10, 20, 100, 40));
    EXPECT_EQ(horizontal.start(), QPointF(10, 40));
    EXPECT_EQ(horizontal.finalStop(), QPointF(110, 40));
}

TEST(GauntletPalette, QmlFace_HandsTheSameValuesToTheViews)
{
    QmlTestLoader loader;
    const auto object = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.Gauntlet
        Item {
            property color cyan: GauntletPalette.gauntletCyan
            property color lastOfSpectrum: GauntletPalette.gauntletSpectrum[4]
            property Gradient night: GauntletNightGradient {}
            property Gradient ivory: GauntletIvoryGradient {}
            property Gradient spectrum: GauntletSpectrumGradient {}
            property color faintViolet: GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.26)
            property real nightSecondPosition: night.stops[1].position
            property color ivoryLast: ivory.stops[3].color
            property int ivoryOrientation: ivory.orientation
            property color spectrumMiddle: spectrum.stops[2].color
        })");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("cyan").value<QColor>(), GauntletPalette::cyan());
    EXPECT_EQ(object->property("lastOfSpectrum").value<QColor>(), GauntletPalette::frost());
    expectColor(object->property("faintViolet").value<QColor>(), { 0.48, 0.36, 1.0, 0.26 });
    EXPECT_DOUBLE_EQ(object->property("nightSecondPosition").toDouble(), 0.34);
    expectColor(object->property("ivoryLast").value<QColor>(), { 0.96, 0.82, 1.0, 1 });
    EXPECT_EQ(object->property("ivoryOrientation").toInt(), int(Qt::Horizontal));
    EXPECT_EQ(object->property("spectrumMiddle").value<QColor>(), GauntletPalette::violet());
}

// The drawings: each is there under its name, portrait, with a transparent background around an
// opaque figure.
TEST(GauntletImages, EachDrawingIsAPortraitFigureOnATransparentGround)
{
    for (const QString &name : { u"GauntletOpen"_s, u"GauntletHalfClenched"_s, u"GauntletClosed"_s }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(GauntletImages::named(name), QUrl(u"qrc:/Corvane/Ui/Gauntlet/gauntlet/"_s + name + u".svg"_s));
        QSvgRenderer renderer(GauntletImages::resourcePath(name));
        ASSERT_TRUE(renderer.isValid());
        const QSizeF size = renderer.defaultSize();
        EXPECT_NEAR(size.height() / size.width(), 1.5, 0.01);
        QImage image(200, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(197, 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(100, 150)), 255);
    }
    EXPECT_TRUE(GauntletImages::named(u"Gauntlet"_s).isEmpty());
}

} // namespace
