#include "ui/webtranscript/transcript_page_profile.h"

#include "ui/webtranscript/local_file_scheme_handler.h"
#include "ui/webtranscript/page_url_schemes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

using namespace Qt::StringLiterals;

namespace TranscriptPageProfile {

namespace {

// Lets through the page's own schemes and inline data; blocks every other request.
class RemoteContentBlocker : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        const bool local = scheme == PageUrlSchemes::pageScheme || scheme == PageUrlSchemes::fileScheme
            || scheme == "data"_L1 || scheme == "blob"_L1 || scheme == "about"_L1;
        info.block(!local);
    }
};

// Serves the published documents by their token.
class PageDocumentHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const auto found = documents.constFind(PageUrlSchemes::documentToken(job->requestUrl()));
        if (job->requestMethod() != "GET" || found == documents.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(*found);
        job->reply("text/html;charset=utf-8", buffer);
    }

    QHash<QString, QByteArray> documents;
};

struct Profile {
    QPointer<QQuickWebEngineProfile> profile;
    PageDocumentHandler *documents = nullptr;
};

Profile &made()
{
    static Profile profile;
    return profile;
}

Profile &instance()
{
    Profile &made = TranscriptPageProfile::made();
    if (!made.profile) {
        auto *profile = new QQuickWebEngineProfile(QCoreApplication::instance());
        profile->setOffTheRecord(true);
        profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        profile->setUrlRequestInterceptor(new RemoteContentBlocker(profile));
        made.documents = new PageDocumentHandler(profile);
        profile->installUrlSchemeHandler(
            QByteArray(PageUrlSchemes::pageScheme.data(), PageUrlSchemes::pageScheme.size()), made.documents);
        profile->installUrlSchemeHandler(
            QByteArray(PageUrlSchemes::fileScheme.data(), PageUrlSchemes::fileScheme.size()),
            new LocalFileSchemeHandler(profile));
        made.profile = profile;
    }
    return made;
}

} // namespace

QQuickWebEngineProfile *profile()
{
    return instance().profile;
}

void publishDocument(const QString &token, const QString &html)
{
    instance().documents->documents.insert(token, html.toUtf8());
}

void withdrawDocument(const QString &token)
{
    if (made().profile)
        made().documents->documents.remove(token);
}

qsizetype publishedDocumentCount()
{
    return instance().documents->documents.size();
}

} // namespace TranscriptPageProfile
