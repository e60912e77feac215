#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Soft edges of scrolled content: the fade bands of a vertical list that grow as content hides
// beyond either end, and the fade of an item of a horizontal row as it moves under either end.
// Lengths in points. Pure; any thread.
namespace NotchScrollEdges {

// How strong each band of a vertical list is (0...1): the distance scrolled past the top and the
// content left below, each over `length`, eased in and out. Not a number counts as 0.
struct Progress {
    double top = 0;
    double bottom = 0;
    bool operator==(const Progress &) const = default;
};
Progress progress(double contentOffset, double topInset, double bottomInset, double contentHeight,
    double containerHeight, double length);

// Where the mask's bands end, as fractions of the list's height (at least 1 point): each at most
// `length` points and 48 % of the height.
struct Mask {
    double top = 0; // t: clear at 0, opaque from t
    double bottom = 0; // u: opaque until 1 − u, clear at 1
    bool operator==(const Mask &) const = default;
};
Mask mask(const Progress &progress, double length, double height);

// An item of a horizontal row in the zone `inset` wide at either end of the visible area: fainter
// and smaller the deeper it is in, gone at the very edge. The item's edges are in the visible
// area's coordinates; a width of 0 when it is not known.
struct EdgeFade {
    double opacity = 1;
    double scale = 1;
    bool operator==(const EdgeFade &) const = default;
};
EdgeFade edgeFade(double minX, double maxX, double visibleWidth, double inset);

} // namespace NotchScrollEdges

// The bands of a vertical list for QML: set the list's geometry, read the mask. The progress is
// stored only when it changes, so scrolling far from both ends writes nothing.
class SoftScrollEdgeGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double length MEMBER m_length WRITE setLength NOTIFY lengthChanged)
    Q_PROPERTY(double contentY MEMBER m_contentY WRITE setContentY NOTIFY geometryChanged)
    Q_PROPERTY(double originY MEMBER m_originY WRITE setOriginY NOTIFY geometryChanged)
    Q_PROPERTY(double contentHeight MEMBER m_contentHeight WRITE setContentHeight NOTIFY geometryChanged)
    Q_PROPERTY(double height MEMBER m_height WRITE setHeight NOTIFY geometryChanged)
    Q_PROPERTY(double topProgress READ topProgress NOTIFY progressChanged)
    Q_PROPERTY(double bottomProgress READ bottomProgress NOTIFY progressChanged)
    Q_PROPERTY(double topStop READ topStop NOTIFY progressChanged)
    Q_PROPERTY(double bottomStop READ bottomStop NOTIFY progressChanged)

public:
    using QObject::QObject;

    void setLength(double value);
    void setContentY(double value);
    void setOriginY(double value);
    void setContentHeight(double value);
    void setHeight(double value);
    double topProgress() const { return m_progress.top; }
    double bottomProgress() const { return m_progress.bottom; }
    double topStop() const { return m_mask.top; }
    double bottomStop() const { return m_mask.bottom; }

Q_SIGNALS:
    void lengthChanged();
    void geometryChanged();
    void progressChanged();

private:
    void update();
    double m_length = 34;
    double m_contentY = 0;
    double m_originY = 0;
    double m_contentHeight = 0;
    double m_height = 0;
    NotchScrollEdges::Progress m_progress;
    NotchScrollEdges::Mask m_mask;
};
