#pragma once

#include "model/ai_provider.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours of a provider's usage figures: the ends of arc and bar gradients, and the solid
// colour of tracks, dots and figures. Codex is blue, every other provider orange.
struct UsageRingPalette {
    Q_GADGET
    QML_VALUE_TYPE(usageRingPalette)
    Q_PROPERTY(QColor start MEMBER start CONSTANT)
    Q_PROPERTY(QColor end MEMBER end CONSTANT)
    Q_PROPERTY(QColor solid MEMBER solid CONSTANT)

public:
    QColor start;
    QColor end;
    QColor solid;

    static UsageRingPalette forProvider(AIProvider provider);
    bool operator==(const UsageRingPalette &) const = default;
};
