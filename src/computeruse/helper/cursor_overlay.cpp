#include "computeruse/helper/cursor_overlay.h"

#include "computeruse/helper/x11_desktop.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRasterWindow>
#include <QRegion>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

using namespace Qt::StringLiterals;

namespace ComputerUseHelper::Overlay {

namespace {

// Room around the cursor for the click ring (radius up to 21 around the tip).
constexpr int ringMargin = 24;
constexpr double frameSeconds = 0.016;

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<bool> boolean(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == "1"_L1 || text == "true"_L1 || text == "yes"_L1)
            return true;
        if (text == "0"_L1 || text == "false"_L1 || text == "no"_L1)
            return false;
    }
    return std::nullopt;
}

QString text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The classic pointer, tip at (1, 1) of a 13 x 21 box: black with a white rim.
Picture arrow(double side, std::optional<QPointF> hotspot)
{
    const QSizeF box(13, 21);
    const double scale = std::min(side / box.width(), side / box.height());
    const QPointF inset((side - box.width() * scale) / 2, (side - box.height() * scale) / 2);
    QImage image(qRound(side), qRound(side), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(inset);
    painter.scale(scale, scale);
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 17);
    path.lineTo(5, 13.2);
    path.lineTo(7.8, 19.5);
    path.lineTo(10.4, 18.4);
    path.lineTo(7.7, 12.3);
    path.lineTo(12.5, 12.3);
    path.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.end();
    return { image, hotspot.value_or(inset + QPointF(1, 1) * scale) };
}

std::optional<QPointF> givenHotspot(const Style &style)
{
    if (style.hotspotX && style.hotspotY)
        return QPointF(*style.hotspotX, *style.hotspotY);
    return std::nullopt;
}

// A picture scaled into the square and centred; its hot-spot carried along.
Picture fitted(const QImage &source, double side, QPointF hotspot)
{
    const double scale = std::min(side / std::max(source.width(), 1), side / std::max(source.height(), 1));
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    const QPointF inset((side - drawn.width()) / 2, (side - drawn.height()) / 2);
    QImage image(qRound(side), qRound(side), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(inset, drawn), source);
    painter.end();
    return { image, inset + hotspot * scale };
}

// The window that shows the cursor: shaped to what it draws and transparent for input.
class CursorWindow : public QRasterWindow
{
public:
    CursorWindow()
    {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
            | Qt::X11BypassWindowManagerHint);
    }

    void showFrame(const QImage &frame)
    {
        m_frame = frame;
        if (size() != frame.size())
            resize(frame.size());
        if (!handle())
            create();
        // The pixels first, then the shape, so a new shape never shows the last frame's pixels.
        update();
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &paintNow);
        X11::shapeWindow(winId(), frame, 127);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_frame);
    }

private:
    QImage m_frame;
};

class CursorOverlay : public QObject
{
public:
    CursorOverlay()
    {
        m_idle.setInterval(50);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            if (!m_busy && m_window.isVisible() && m_deadline.hasExpired())
                hide();
        });
        m_idle.start();
        m_rock.setInterval(int(frameSeconds * 1000));
        connect(&m_rock, &QTimer::timeout, this, [this] {
            const double phase = m_rockClock.elapsed() / 1000.0 / m_rockPeriod;
            // An eased swing from -a to +a and back, one swing per period.
            m_angle = -m_rockDegrees * std::cos(std::numbers::pi * phase);
            draw();
        });
    }

    void handle(const Command &command)
    {
        if (command.kind == Command::Kind::Close) {
            stopRock();
            QCoreApplication::exit(0);
            return;
        }
        if (command.kind == Command::Kind::Hide) {
            hide();
            return;
        }
        m_busy = true;
        // A command in progress keeps the cursor up however long it takes.
        refreshDeadline(command.idleTimeout);
        apply(command.style);
        m_targetPid = command.targetPid;
        if (command.kind == Command::Kind::Wait) {
            stopRock();
            show(command.end);
            startRock(command.wiggleDegrees, command.wigglePeriod);
        } else {
            stopRock();
            show(command.start);
            if (command.duration > 0.001)
                glide(command.start, command.end, command.duration);
            else
                show(command.end);
            if (command.pulse)
                pulse();
            if (command.postDelay > 0.001)
                turn(command.postDelay);
        }
        refreshDeadline(command.idleTimeout);
        m_busy = false;
    }

private:
    void refreshDeadline(double idleTimeout) { m_deadline.setRemainingTime(qint64(std::max(1.0, idleTimeout) * 1000)); }

    void apply(const Style &style)
    {
        m_picture = render(style);
        m_pulseColor = style.pulseColor;
    }

    // Keeps the event loop turning (drawing, the idle timer) for a while.
    static void turn(double seconds)
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 until = qint64(seconds * 1000);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 4);
            if (clock.elapsed() < until)
                QThread::msleep(2);
        } while (clock.elapsed() < until);
    }

    void draw()
    {
        const int side = m_picture.image.width();
        QImage frame(side + 2 * ringMargin, side + 2 * ringMargin, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF tip = QPointF(ringMargin, ringMargin) + m_picture.tip;
        painter.save();
        painter.translate(tip);
        painter.rotate(m_angle);
        painter.translate(-tip);
        painter.drawImage(QPointF(ringMargin, ringMargin), m_picture.image);
        painter.restore();
        // Without a compositor the window cannot blend with what lies below: the ring fades by
        // going away at the end rather than by growing transparent.
        if (m_ringOpacity > 0.15) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(m_pulseColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(tip, m_ringRadius, m_ringRadius);
        }
        painter.end();
        m_window.showFrame(frame);
    }

    void place(QPointF point)
    {
        const QPointF origin = point - m_picture.tip - QPointF(ringMargin, ringMargin);
        m_window.setPosition(qRound(origin.x()), qRound(origin.y()));
    }

    void show(QPointF point)
    {
        draw();
        place(point);
        if (!m_window.isVisible())
            m_window.show();
        X11::stackAbove(m_window.winId(), m_targetPid);
        turn(0.005);
    }

    void hide()
    {
        stopRock();
        m_window.hide();
    }

    void glide(QPointF start, QPointF end, double duration)
    {
        const int frames = std::max(1, int(duration / frameSeconds));
        for (int i = 0; i <= frames; ++i) {
            const double t = double(i) / frames;
            place(glidePoint(start, end, t * t * (3 - 2 * t)));
            turn(frameSeconds);
        }
    }

    void pulse()
    {
        for (int i = 0; i < 10; ++i) {
            const double t = i / 9.0;
            m_ringRadius = 5 + 16 * t;
            m_ringOpacity = 1 - t;
            draw();
            turn(frameSeconds);
        }
        m_ringOpacity = 0;
        draw();
    }

    void startRock(double degrees, double period)
    {
        m_rockDegrees = std::clamp(degrees, 0.0, 45.0);
        m_rockPeriod = std::clamp(period, 0.6, 6.0);
        m_rockClock.start();
        m_rock.start();
    }

    void stopRock()
    {
        m_rock.stop();
        m_angle = 0;
    }

    CursorWindow m_window;
    Picture m_picture = render({});
    QColor m_pulseColor;
    qint32 m_targetPid = 0;
    QTimer m_idle;
    QDeadlineTimer m_deadline{ QDeadlineTimer::Forever };
    bool m_busy = false;
    QTimer m_rock;
    QElapsedTimer m_rockClock;
    double m_rockDegrees = 0;
    double m_rockPeriod = 1.6;
    double m_angle = 0;
    double m_ringRadius = 0;
    double m_ringOpacity = 0;
};

} // namespace

QColor parseColor(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    const bool hex
        = std::ranges::all_of(digits, [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
    if (!hex || (digits.size() != 3 && digits.size() != 6))
        return Qt::white;
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    return QColor::fromRgb(digits.toUInt(nullptr, 16));
}

std::optional<Command> parseCommand(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Command command;
    const QString name = text(object, "command"_L1).trimmed().toLower();
    if (name == "wait"_L1)
        command.kind = Command::Kind::Wait;
    else if (name == "hide"_L1)
        command.kind = Command::Kind::Hide;
    else if (name == "close"_L1)
        command.kind = Command::Kind::Close;
    const auto value = [&](QLatin1StringView key) { return number(object.value(key)); };
    command.start = QPointF(value("start_x"_L1).value_or(0), value("start_y"_L1).value_or(0));
    command.end = QPointF(value("end_x"_L1).value_or(command.start.x()), value("end_y"_L1).value_or(command.start.y()));
    if (command.kind == Command::Kind::Move) {
        // A move without an end point ends where the object says 0, as for any missing coordinate.
        command.end = QPointF(value("end_x"_L1).value_or(0), value("end_y"_L1).value_or(0));
    }
    command.duration = std::max(0.0, value("duration"_L1).value_or(0.20));
    command.pulse = boolean(object.value("pulse"_L1)).value_or(true);
    command.postDelay = std::max(0.0, value("post_delay"_L1).value_or(0.05));
    command.idleTimeout = std::clamp(value("idle_timeout"_L1).value_or(900), 5.0, 900.0);
    command.targetPid = qint32(value("target_pid"_L1).value_or(0));
    command.wiggleDegrees = std::clamp(value("wiggle_degrees"_L1).value_or(20), 0.0, 45.0);
    command.wigglePeriod = std::clamp(value("wiggle_period"_L1).value_or(1.6), 0.6, 6.0);

    Style &style = command.style;
    const QString kind = text(object, "kind"_L1).trimmed().toLower();
    if (kind == "image"_L1 || kind == "symbol"_L1 || kind == "emoji"_L1)
        style.kind = kind;
    style.size = std::clamp(value("size"_L1).value_or(28), 12.0, 128.0);
    style.imagePath = text(object, "image_path"_L1).trimmed();
    style.symbolName = text(object, "symbol_name"_L1).trimmed();
    style.emoji = text(object, "emoji"_L1).trimmed();
    if (object.contains("tint"_L1))
        style.tint = parseColor(text(object, "tint"_L1));
    if (object.contains("pulse_color"_L1))
        style.pulseColor = parseColor(text(object, "pulse_color"_L1));
    style.hotspotX = value("hotspot_x"_L1);
    style.hotspotY = value("hotspot_y"_L1);
    return command;
}

std::optional<QPointF> detectedHotSpot(const QImage &source)
{
    if (source.isNull())
        return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int strongCount = std::max(3, image.width() / 8);
    std::optional<QPointF> fallback;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        double weak = 0, weakX = 0, strong = 0, strongX = 0;
        int strongPixels = 0;
        for (int x = 0; x < image.width(); ++x) {
            const double alpha = qAlpha(row[x]) / 255.0;
            if (alpha >= 0.04) {
                weak += alpha;
                weakX += alpha * x;
            }
            if (alpha >= 0.75) {
                ++strongPixels;
                strong += alpha;
                strongX += alpha * x;
            }
        }
        if (!fallback && weak > 0)
            fallback = QPointF(weakX / weak, y + 1);
        if (strongPixels >= strongCount) {
            const QPointF point(strongX / strong, y + 1);
            return fallback && point.y() - fallback->y() > 8 ? fallback : point;
        }
    }
    return fallback;
}

Picture render(const Style &style)
{
    const double side = std::round(std::clamp(style.size, 12.0, 128.0));
    const std::optional<QPointF> hotspot = givenHotspot(style);
    if (style.kind == "image"_L1) {
        const QImage image(style.imagePath);
        if (image.isNull())
            return arrow(side, std::nullopt);
        QPointF spot = hotspot.value_or(detectedHotSpot(image).value_or(QPointF(image.width() / 2.0, 2)));
        spot = QPointF(std::clamp(spot.x(), 0.0, double(image.width() - 1)),
            std::clamp(spot.y(), 0.0, double(image.height() - 1)));
        return fitted(image, side, spot);
    }
    const QPointF centre(side / 2, side / 2);
    if (style.kind == "symbol"_L1) {
        const QIcon icon = QIcon::fromTheme(style.symbolName.isEmpty() ? u"scope"_s : style.symbolName);
        if (icon.isNull())
            return arrow(side, hotspot);
        QImage image = icon.pixmap(QSize(qRound(side), qRound(side)))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), style.tint);
        painter.end();
        return { fitted(image, side, {}).image, hotspot.value_or(centre) };
    }
    if (style.kind == "emoji"_L1) {
        QImage image(qRound(side), qRound(side), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(std::max(1, int(side * 0.8)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(style.tint);
        painter.drawText(image.rect(), Qt::AlignCenter, style.emoji.isEmpty() ? u"⬤"_s : style.emoji);
        painter.end();
        return { image, hotspot.value_or(centre) };
    }
    return arrow(side, hotspot);
}

QPointF glidePoint(QPointF start, QPointF end, double t)
{
    const QPointF d = end - start;
    const double distance = std::hypot(d.x(), d.y());
    const double lift = std::clamp(distance * 0.22, 34.0, 220.0);
    const double bend = std::clamp(distance * 0.08, 18.0, 110.0);
    const double direction = end.x() >= start.x() ? 1 : -1;
    // Root coordinates grow downwards: "up" is a smaller y.
    const QPointF c1(start.x() + d.x() * 0.20 - direction * bend, start.y() + d.y() * 0.08 - lift);
    const QPointF c2(start.x() + d.x() * 0.82 + direction * bend * 0.35, start.y() + d.y() * 0.92 - lift * 0.30);
    const double u = 1 - t;
    return u * u * u * start + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
}

int run()
{
    if (!X11::displayAvailable())
        return 1;
    CursorOverlay overlay;
    // Commands are read on a thread of their own and handled one at a time, in order, on the main
    // thread, which keeps drawing meanwhile.
    std::thread reader([&overlay] {
        char buffer[65536];
        QByteArray pending;
        while (std::fgets(buffer, sizeof buffer, stdin)) {
            pending.append(buffer);
            if (!pending.endsWith('\n') && !std::feof(stdin))
                continue;
            const std::optional<Command> command = parseCommand(pending.trimmed());
            pending.clear();
            if (!command)
                continue;
            QMetaObject::invokeMethod(
                &overlay, [&overlay, command = *command] { overlay.handle(command); }, Qt::BlockingQueuedConnection);
            if (command->kind == Command::Kind::Close)
                return;
        }
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    reader.detach();
    return QGuiApplication::exec();
}

} // namespace ComputerUseHelper::Overlay
