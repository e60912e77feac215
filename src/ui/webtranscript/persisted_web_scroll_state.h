#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A reading position the page reports and the next full render writes back into the page. Its JSON
// form always has "mode" and "scrollTop"; each optional field is written only when present.
struct PersistedWebScrollState {
    QString mode; // "turn-follow", "reading-locked" or "manual"
    double scrollTop = 0; // CSS pixels
    std::optional<QString> anchorMessageID;
    std::optional<double> protectedScrollTop;
    std::optional<QString> visibleAnchorMessageID;
    std::optional<double> visibleAnchorOffset;
    // The content's end was in view: the next page shows its end whatever its width makes of the
    // pixels above.
    bool atEnd = false;

    bool operator==(const PersistedWebScrollState &) const = default;
    QJsonObject toJson() const;
};
