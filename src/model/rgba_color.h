#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>

// A colour as plain sRGB components from 0 to 1, so that the model stays free of the GUI
// library; the views turn it into their own colour type.
struct RgbaColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RgbaColor &) const = default;

    // "#rrggbb", the form a view reads as a colour (the alpha is left out).
    QString hexName() const
    {
        const auto channel = [](double value) { return qBound(0, qRound(value * 255), 255); };
        return QStringLiteral("#%1%2%3")
            .arg(channel(red), 2, 16, QLatin1Char('0'))
            .arg(channel(green), 2, 16, QLatin1Char('0'))
            .arg(channel(blue), 2, 16, QLatin1Char('0'));
    }

    // Hue as a fraction of the full circle, saturation and brightness from 0 to 1.
    static RgbaColor fromHsb(double hue, double saturation, double brightness, double alpha = 1)
    {
        const double h = (hue - std::floor(hue)) * 6.0;
        const int sector = static_cast<int>(std::floor(h)) % 6;
        const double f = h - std::floor(h);
        const double p = brightness * (1 - saturation);
        const double q = brightness * (1 - saturation * f);
        const double t = brightness * (1 - saturation * (1 - f));
        switch (sector) {
        case 0:
            return { brightness, t, p, alpha };
        case 1:
            return { q, brightness, p, alpha };
        case 2:
            return { p, brightness, t, alpha };
        case 3:
            return { p, q, brightness, alpha };
        case 4:
            return { t, p, brightness, alpha };
        default:
            return { brightness, p, q, alpha };
        }
    }

    static constexpr RgbaColor fromRgb8(int red, int green, int blue, double alpha = 1)
    {
        return { red / 255.0, green / 255.0, blue / 255.0, alpha };
    }
};

// The standard named colours of the dark appearance the application uses.
namespace StandardColors {
inline constexpr RgbaColor blue = RgbaColor::fromRgb8(10, 132, 255);
inline constexpr RgbaColor purple = RgbaColor::fromRgb8(191, 90, 242);
inline constexpr RgbaColor orange = RgbaColor::fromRgb8(255, 159, 10);
inline constexpr RgbaColor green = RgbaColor::fromRgb8(48, 209, 88);
inline constexpr RgbaColor pink = RgbaColor::fromRgb8(255, 55, 95);
inline constexpr RgbaColor cyan = RgbaColor::fromRgb8(100, 210, 255);
inline constexpr RgbaColor yellow = RgbaColor::fromRgb8(255, 214, 10);
inline constexpr RgbaColor mint = RgbaColor::fromRgb8(99, 230, 226);
inline constexpr RgbaColor indigo = RgbaColor::fromRgb8(94, 92, 230);
inline constexpr RgbaColor teal = RgbaColor::fromRgb8(64, 200, 224);
inline constexpr RgbaColor red = RgbaColor::fromRgb8(255, 69, 58);
inline constexpr RgbaColor brown = RgbaColor::fromRgb8(172, 142, 104);
} // namespace StandardColors

struct GradientStop {
    double location = 0;
    RgbaColor color;

    bool operator==(const GradientStop &) const = default;
};
