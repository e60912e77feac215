#pragma once

#include <QString>
#include <QUrl>

// The application's URL schemes of the transcript page: "cv-page" serves the page documents,
// "cv-file" the local images they show. Neither grants cross-origin reads or access to file: URLs.
namespace PageUrlSchemes {

inline constexpr QLatin1StringView pageScheme{ "cv-page" };
inline constexpr QLatin1StringView fileScheme{ "cv-file" };

// Registers both schemes with the web engine. Must run before the application object exists.
void registerSchemes();

// The address of the page document loaded with a render token.
QUrl documentUrl(const QString &token);

// The token of a document address; empty for any other URL.
QString documentToken(const QUrl &url);

} // namespace PageUrlSchemes
