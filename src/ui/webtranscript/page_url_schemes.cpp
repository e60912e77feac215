#include "ui/webtranscript/page_url_schemes.h"

#include <QWebEngineUrlScheme>

using namespace Qt::StringLiterals;

namespace PageUrlSchemes {

namespace {

constexpr QLatin1StringView documentHost{ "transcript" };

void registerScheme(QLatin1StringView name)
{
    QWebEngineUrlScheme scheme(QByteArray(name.data(), name.size()));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page is a secure context; no CorsEnabled, LocalAccessAllowed or
    // FetchApiAllowed: nothing reads across origins or reaches file: URLs through these schemes.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

void registerSchemes()
{
    registerScheme(pageScheme);
    registerScheme(fileScheme);
}

QUrl documentUrl(const QString &token)
{
    QUrl url;
    url.setScheme(pageScheme);
    url.setHost(documentHost);
    url.setPath(u'/' + token);
    return url;
}

QString documentToken(const QUrl &url)
{
    if (url.scheme() != pageScheme || url.host() != documentHost)
        return {};
    return url.path().mid(1);
}

} // namespace PageUrlSchemes
