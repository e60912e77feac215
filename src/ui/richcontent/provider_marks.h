#pragma once

#include "model/ai_provider.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The providers' marks: square single-colour pictures drawn from the application's own assets
// ("claude", "kimi", "codex"), each redrawn so that its visible mark covers 88 % of the icon's side
// whatever the margins of its asset. Both Kimi routes share the "kimi" mark.
namespace ProviderMarks {

struct Mark {
    QString asset; // "claude", "kimi", "codex"
    double contentScale = 1; // the share of its asset's square that the visible mark fills
    QString accessibleName; // empty for Claude, whose view has no label of its own
};

Mark markFor(AIProvider provider);

// The asset of a mark as a resource of the views.
QUrl assetUrl(const QString &asset);

// The asset drawn at 0.88 / scale of the side, centred (what falls outside is cut away), as a
// template tinted with `tint`: a square of at least 1 by 1 pixels, empty when the asset is missing
// or the side is not positive.
QImage providerMarkImage(const QString &asset, double contentScale, int side, const QColor &tint);

// The Claude mark the same way; nothing when its asset is missing or the side is not positive.
std::optional<QImage> claudeMarkImage(int side, const QColor &tint);

} // namespace ProviderMarks

// The marks for QML, by the provider's raw value ("claude", "kimi", "kimi-modal", "codex").
class ProviderMarkInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QUrl source(const QString &provider) const;
    // The drawn asset's side as a share of the icon's side: 0.88 / content scale.
    Q_INVOKABLE double drawnShare(const QString &provider) const;
    Q_INVOKABLE QString accessibleName(const QString &provider) const;
};
