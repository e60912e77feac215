#pragma once

#include "platform/terminal/terminal_session.h"

#include <QColor>
#include <QImage>

// What a terminal shows, read back for tests: the characters drawn in a colour on its screen, and
// the pixels of a picture that are plainly red.
namespace TerminalScreenProbe {

inline int charactersIn(const TerminalSession &session, QRgb foreground)
{
    int count = 0;
    for (int line = 0; line < session.rows(); ++line) {
        for (int column = 0; column < session.columns(); ++column) {
            const TerminalSession::Cell cell = session.cell(line, column);
            count += cell.foreground == foreground && cell.text() != QStringLiteral(" ") ? 1 : 0;
        }
    }
    return count;
}

inline int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > 200 && pixel.green() < 140 && pixel.blue() < 140 ? 1 : 0;
        }
    }
    return count;
}

} // namespace TerminalScreenProbe
