#include "ui/terminal/terminal_palette.h"

QColor TerminalPalette::background()
{
    return QColor::fromRgbF(0.035f, 0.035f, 0.04f);
}

QColor TerminalPalette::foreground()
{
    return QColor::fromRgbF(0.9f, 0.9f, 0.92f);
}

QColor TerminalPalette::caret()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.82f);
}

QColor TerminalPalette::selection()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.16f);
}

const std::array<QRgb, 16> &TerminalPalette::ansiColors()
{
    static const std::array<QRgb, 16> colors{
        0xFF2C2C30, 0xFFFF6B66, 0xFF5FD98A, 0xFFF2C25B, 0xFF5EA8FF, 0xFFC28CFF, 0xFF5DD3DE, 0xFFD2D2D8, //
        0xFF66666C, 0xFFFF8E89, 0xFF84E8A7, 0xFFFFD88A, 0xFF8CC2FF, 0xFFD8B2FF, 0xFF8DE5EC, 0xFFF4F4F7, //
    };
    return colors;
}
