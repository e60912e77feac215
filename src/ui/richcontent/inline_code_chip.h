#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

// A short inline code span drawn as a rounded chip in place of its characters: the code in the chip
// font, 5 points of padding left and right, over a rounded rectangle (radius 5) of the text colour
// at 8 % opacity. Registered once on each document that shows chips; the document holds one object
// replacement character per chip, whose format carries the code (copied as text, see
// ChatMarkdownDocumentWriter::copiedText).
class InlineCodeChipObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int objectType = QTextFormat::UserObject + 1;
    static constexpr int codeProperty = QTextFormat::UserProperty + 1;
    static constexpr int fillProperty = QTextFormat::UserProperty + 2;

    using QObject::QObject;

    // The format of one chip's character.
    static QTextCharFormat format(const QString &code, const QFont &chipFont, const QColor &textColor);

    // The body font's monospaced variant at its own size: the system's fixed font at that size.
    static QFont chipFont(const QFont &bodyFont);

    // ceil(text width) + 10 by ceil(text height) + 2.
    static QSizeF chipSize(const QString &code, const QFont &chipFont);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
        const QTextFormat &format) override;
};
