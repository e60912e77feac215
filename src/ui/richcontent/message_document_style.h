#pragma once

#include "model/chat_execution_mode.h"
#include "model/claude_effort.h"

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The look of a message shown as a document (the long-message card and the full-message sheet):
// its fill, from the message's execution mode and reasoning effort, and the words under its title.
namespace MessageDocumentStyle {

// The fill, as stops of a gradient from the top-leading to the bottom-trailing corner (one colour
// twice for a solid fill): Gauntlet's night gradient in Gauntlet mode whatever the effort; dark grey
// without an effort; purple for max, ultra and ultracode; blue for the other efforts.
QGradientStops backgroundStops(std::optional<ClaudeEffort> effort, ChatExecutionMode mode);

// "Gauntlet mode" in Gauntlet mode; else "<effort> reasoning" ("Extra High reasoning"); else empty.
QString subtitle(std::optional<ClaudeEffort> effort, ChatExecutionMode mode);

// The effort ("" for none) and execution mode ("standard", "gauntlet") as views hold them.
std::optional<ClaudeEffort> effortOf(const QString &raw);
ChatExecutionMode modeOf(const QString &raw);

// The text and link colours on a document: white, and white at 92 %.
QColor textColor();
QColor linkColor();

} // namespace MessageDocumentStyle

// The words for QML, from the raw effort ("" for none) and execution mode ("standard", "gauntlet").
class MessageDocumentWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    Q_PROPERTY(QColor linkColor READ linkColor CONSTANT)

public:
    using QObject::QObject;
    Q_INVOKABLE QString subtitle(const QString &effort, const QString &executionMode) const;
    QColor textColor() const { return MessageDocumentStyle::textColor(); }
    QColor linkColor() const { return MessageDocumentStyle::linkColor(); }
};

// A rounded rectangle filled with a document's fill and outlined with a 1-point white stroke.
class MessageDocumentFill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString effort READ effort WRITE setEffort NOTIFY changed)
    Q_PROPERTY(QString executionMode READ executionMode WRITE setExecutionMode NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(double strokeOpacity READ strokeOpacity WRITE setStrokeOpacity NOTIFY changed)

public:
    explicit MessageDocumentFill(QQuickItem *parent = nullptr);

    QString effort() const { return m_effort; }
    void setEffort(const QString &effort);
    QString executionMode() const { return m_executionMode; }
    void setExecutionMode(const QString &mode);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double strokeOpacity() const { return m_strokeOpacity; }
    void setStrokeOpacity(double opacity);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QString m_effort;
    QString m_executionMode;
    double m_radius = 13;
    double m_strokeOpacity = 0.18;
};
