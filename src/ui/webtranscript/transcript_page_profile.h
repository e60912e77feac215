#pragma once

#include <QByteArray>
#include <QString>

class QQuickWebEngineProfile;

// The one web engine profile of the transcript pages: off the record (nothing on disk), the
// application's two schemes installed, and every request for anything else (http, https, file,
// websockets) blocked, so a page shows nothing remote whatever its content asks for. GUI thread only.
namespace TranscriptPageProfile {

// Made on first use and owned by the application object.
QQuickWebEngineProfile *profile();

// The document served at PageUrlSchemes::documentUrl(token) until it is withdrawn.
void publishDocument(const QString &token, const QString &html);
void withdrawDocument(const QString &token);

} // namespace TranscriptPageProfile
