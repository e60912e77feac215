#include "ui/newchat/new_chat_coalescence_field.h"
#include "ui/newchat/new_chat_coalescence_rules.h"
#include "virtual_clock.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace NewChatCoalescenceRules;

namespace {

// A bubble picture: an opaque rounded body on a transparent ground.
QImage bubblePicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, size.height() / 4, 0, 0));
    return image;
}

} // namespace

TEST(NewChatCoalescence, GridBoundsTheParticleCount)
{
    struct Case {
        QSize pixels;
        int maximum;
        double scale;
        Grid grid;
    };
    for (const Case &c : {
             // 400 × 60 points at 2 pixels per point, at most 540 particles.
             Case{ { 800, 120 }, 540, 2, { 14, 58, 9, 2 } },
             // A small bubble: cells are never under 4 points.
             Case{ { 40, 20 }, 540, 1, { 4, 10, 5, 1 } },
             Case{ { 100, 100 }, 540, 2.5, { 10, 10, 10, 2 } },
         }) {
        EXPECT_EQ(grid(c.pixels.width(), c.pixels.height(), c.maximum, c.scale), c.grid)
            << c.pixels.width() << "x" << c.pixels.height();
    }
}

TEST(NewChatCoalescence, SamplesVisibleCellsWithTrueColours)
{
    QRandomGenerator random(7);
    const QImage picture = bubblePicture({ 800, 120 }, QColor(255, 0, 0, 128));
    const QRectF frame(100, 200, 400, 60);
    const QList<NewChatCoalescence::Particle> particles = sampleParticles(picture, 540, 2, frame, random);
    ASSERT_FALSE(particles.isEmpty());
    EXPECT_LE(particles.size(), 58 * 9);
    // The transparent top quarter gives no cells; the others lie inside the frame, row by row.
    for (const NewChatCoalescence::Particle &particle : particles) {
        EXPECT_TRUE(frame.contains(particle.home)) << particle.home.x() << "," << particle.home.y();
        EXPECT_GE(particle.home.bottom(), frame.top() + 15);
        // Premultiplied half-transparent red reads as full red.
        EXPECT_NEAR(particle.red, 1, 0.01);
        EXPECT_NEAR(particle.green, 0, 0.01);
        if (particle.home.top() >= frame.top() + 15) {
            EXPECT_NEAR(particle.coverage, 0.5, 0.01);
        }
        EXPECT_GE(particle.landing, 0.64);
        EXPECT_LE(particle.landing, 0.96);
        EXPECT_GE(particle.launch, 0);
        EXPECT_LE(particle.launch, 0.16);
        EXPECT_GE(particle.moteRadius, 0.7);
        EXPECT_LE(particle.moteRadius, 1.5);
    }
    EXPECT_LT(particles.first().home.left(), particles.last().home.left() + 1e-9);
    EXPECT_LT(particles.first().landing, particles.last().landing + 0.08 + 1e-9) << "left cells settle first";

    // A bubble that is nearly all transparent gives too few particles to play.
    const QImage faint = bubblePicture({ 800, 120 }, QColor(255, 255, 255, 3));
    EXPECT_EQ(fromSnapshot(u"m"_qs, faint, 2, frame, 540, random), nullptr);
    EXPECT_EQ(fromSnapshot(u"m"_qs, QImage(), 2, frame, 540, random), nullptr);
    const NewChatCoalescencePointer caught = fromSnapshot(u"m"_qs, picture, 2, frame, 540, random);
    ASSERT_TRUE(caught);
    EXPECT_EQ(caught->messageID, u"m"_qs);
    EXPECT_FALSE(caught->startedAt);
}

TEST(NewChatCoalescence, FlightRunsFromTheTopCentreToHome)
{
    NewChatCoalescence::Particle particle;
    particle.home = QRectF(300, 400, 8, 8);
    particle.launch = 0.1;
    particle.landing = 0.8;
    particle.sprayAngle = 1.2;
    particle.sprayReach = 0.7;
    particle.cloudAngle = 0.5;
    particle.cloudRadius = 60;
    particle.shimmerPhase = 1;
    const QRectF bubble(200, 380, 300, 60);
    EXPECT_EQ(flightPoint(particle, bubble, particle.home, 1000, 0, 0.3), QPointF(500, 25));
    const QPointF landed = flightPoint(particle, bubble, particle.home, 1000, 1, 0.3);
    EXPECT_NEAR(landed.x(), 304, 1e-9);
    EXPECT_NEAR(landed.y(), 404, 1e-9);
    EXPECT_DOUBLE_EQ(flightProgress(particle, 0.1), 0);
    EXPECT_DOUBLE_EQ(flightProgress(particle, 0.8), 1);

    // A cell at the bubble's centre approaches from its own cloud angle: its path near the end
    // comes from that side.
    NewChatCoalescence::Particle centred = particle;
    centred.home = QRectF(bubble.center() - QPointF(4, 4), QSizeF(8, 8));
    const QPointF late = flightPoint(centred, bubble, centred.home, 1000, 0.97, 0);
    const QPointF direction = late - centred.home.center();
    const double wobble = 3.2 * std::sin(M_PI * (1 - std::pow(0.03, 3)));
    EXPECT_GT(direction.x() * std::cos(0.5) + direction.y() * std::sin(0.5), -wobble);

    struct Opacity {
        double t;
        double opacity;
    };
    for (const Opacity &o : { Opacity{ 0, 1 }, Opacity{ 1.08, 1 }, Opacity{ 1.18, 0.5 }, Opacity{ 1.28, 0 } })
        EXPECT_NEAR(fieldOpacity(o.t), o.opacity, 1e-9) << o.t;
}

TEST(NewChatCoalescenceField, PlaysFromItsStartAndStops)
{
    VirtualClock clock;
    QRandomGenerator random(3);
    auto coalescence = std::make_shared<NewChatCoalescence>(
        *fromSnapshot(u"m"_qs, bubblePicture({ 200, 60 }, Qt::white), 1, QRectF(50, 100, 200, 60), 540, random));
    coalescence->startedAt = clock.now().addMSecs(200); // in the future: nothing yet
    NewChatCoalescenceField field;
    field.setSize(QSizeF(400, 300));
    field.setClock(clock);
    field.setCoalescence(QVariant::fromValue(NewChatCoalescencePointer(coalescence)));
    EXPECT_TRUE(field.isPlaying());

    const auto drawn = [&] {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        field.paint(&painter);
        painter.end();
        return image;
    };
    QImage blank(400, 300, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_EQ(drawn(), blank) << "a start in the future draws nothing";
    clock.advance(200ms + 500ms);
    EXPECT_NE(drawn(), blank) << "motes in flight";
    clock.advance(500ms); // t = 1.0: every cell has landed and the bubble is whole
    const QImage whole = drawn();
    EXPECT_EQ(whole.pixelColor(150, 150).alpha(), 255);
    clock.advance(300ms);
    EXPECT_EQ(drawn(), blank) << "faded out at 1.28 s";
    EXPECT_FALSE(field.isPlaying());
}
