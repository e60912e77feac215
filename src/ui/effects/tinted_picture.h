#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// A line drawing (an SVG file or resource: a symbol, a provider's glyph) as a picture of the given
// pixel size in one colour, whatever colours the drawing itself uses. Pictures are kept in a
// process-wide cache (256 pictures, 4 MB), since views draw the same few drawings over and over.
// Any thread.
namespace TintedPicture {

// A null image for a size of 0 or a file that is not a drawing.
QImage render(const QString &svgPath, QSize pixels, const QColor &color);

} // namespace TintedPicture
