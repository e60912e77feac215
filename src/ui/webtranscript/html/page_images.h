#pragma once

#include "model/ai_provider.h"

#include <QHash>
#include <QString>

#include <optional>

// The pictures the transcript page shows without loading files: the run timeline's symbols, the
// providers' icons and the skill glyph, drawn from the application's SVG resources into PNG data URLs
// ("data:image/png;base64,..."). Each set is made once per process, on first use from any thread,
// and kept; a picture that cannot be made has no entry. Safe off the GUI thread.
namespace PageImages {

enum class SymbolWeight { Regular, Semibold };

// The symbol named as the page names it ("brain", "book.closed", ...), drawn at a point size (twice
// that in pixels); nothing for a name without a picture.
std::optional<QString> symbolImageURL(const QString &name, double pointSize, SymbolWeight weight);

// The provider's icon on a 28-point canvas, the artwork scaled by the provider's factor and centred.
std::optional<QString> providerIconImageURL(AIProvider provider);

// The 15 timeline symbols at 14 points, regular weight, by name.
const QHash<QString, QString> &timelineSymbolImageURLs();

// The icons of the four providers by their raw values ("claude", "kimi", "kimi-modal", "codex").
const QHash<QString, QString> &providerIconImageURLs();

// The skill glyph at 11 points, semibold; empty when it cannot be made.
const QString &skillIconImageURL();

// The data URL of PNG bytes.
QString pngDataURL(const QByteArray &png);

} // namespace PageImages
