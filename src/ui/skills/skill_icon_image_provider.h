#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

// Serves the web pictures of skill tiles ("image://skillicon/<address>"). The window's QML engine
// fetches nothing from the network, so a catalog skill's icon is fetched here instead, and only
// from the addresses the skill files themselves come from (GitHubEndpoints::servesSkillFiles, as
// the settings have them when the picture is asked for): no redirect followed, at most
// maxPictureBytes, decoded at the tile's size off the GUI thread. Any other address, an error or
// a file that is no picture gives no image, and the tile shows its symbol.
class SkillIconImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr QLatin1StringView providerName{ "skillicon" };
    static constexpr qint64 maxPictureBytes = 2 * 1024 * 1024;

    // What a tile's Image loads for a skill's icon: an http or https address through this provider,
    // a file as it is (the engine reads it off the GUI thread), nothing for anything else.
    static QUrl source(const QUrl &icon);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
