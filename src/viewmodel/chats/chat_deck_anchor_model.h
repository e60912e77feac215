#pragma once

#include <QObject>
#include <QRectF>

#include <optional>

// Where the deck card lies that the chat zooms from or into, in the shell's coordinate space. One
// per window, owned by the shell, which sets it from the frames the deck overview reports and
// clears it; the zoom reads it. Absent at first. A change notifies; storing the same value (equal
// in all four components, or absent again) does not. GUI thread.
class ChatDeckAnchorModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasRect READ hasRect NOTIFY rectChanged)
    Q_PROPERTY(QRectF rect READ rectOrEmpty NOTIFY rectChanged)

public:
    using QObject::QObject;

    const std::optional<QRectF> &rect() const { return m_rect; }
    bool hasRect() const { return m_rect.has_value(); }
    QRectF rectOrEmpty() const { return m_rect.value_or(QRectF()); }
    void setRect(const std::optional<QRectF> &rect);

Q_SIGNALS:
    void rectChanged();

private:
    std::optional<QRectF> m_rect;
};
