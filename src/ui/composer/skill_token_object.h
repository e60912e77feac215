#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QTextObjectInterface>

class QTextCharFormat;

// Draws a skill token inside the composer text: the token's one U+FFFC carries a character format
// of this object type, and the text layout asks this handler for the token's size and drawing. A
// token is an accent-tinted capsule 20 points high with the skills symbol and the skill's display
// name; it is drawn when the text is drawn, never ahead.
class SkillTokenObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The object type of a token's format and the properties it carries.
    static constexpr int objectType = QTextFormat::UserObject + 1;
    enum Property {
        SkillIDProperty = QTextFormat::UserProperty + 1,
        DisplayNameProperty,
        // Tells two neighbouring tokens apart, so that they never merge into one run of text.
        TokenIndexProperty,
        ColorProperty,
    };

    static constexpr double height = 20;
    // Before the symbol 8, the symbol 12, a gap of 5 and 8 after the name.
    static constexpr double horizontalChrome = 33;

    explicit SkillTokenObject(QObject *parent = nullptr);

    // The format of the n-th token of a text, for a skill.
    static QTextCharFormat tokenFormat(
        const QString &skillID, const QString &displayName, int index, const QColor &color);
    // The token's size for a display name: the name's width in the token font, rounded up, plus
    // the chrome; 20 high.
    static QSizeF tokenSize(const QString &displayName);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
        const QTextFormat &format) override;

private:
    QImage m_symbol; // the skills symbol; the capsule and name are drawn without it when missing
};
