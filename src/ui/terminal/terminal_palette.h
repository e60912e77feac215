#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

#include <array>

// The terminal's colours: its background (also the dock panel's fill), text, caret, selection and
// the 16 ANSI colours it installs. QML reads them as the TerminalPalette singleton.
class TerminalPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor foreground READ foreground CONSTANT)
    Q_PROPERTY(QColor caret READ caret CONSTANT)
    Q_PROPERTY(QColor selection READ selection CONSTANT)
public:
    using QObject::QObject;

    static QColor background(); // sRGB 0.035, 0.035, 0.04
    static QColor foreground(); // sRGB 0.9, 0.9, 0.92
    static QColor caret(); // white at 0.82
    static QColor selection(); // white at 0.16
    // Black, red, green, yellow, blue, magenta, cyan, white, then their bright forms.
    static const std::array<QRgb, 16> &ansiColors();
};
