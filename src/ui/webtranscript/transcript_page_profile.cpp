#include "ui/webtranscript/transcript_page_profile.h"

#include "model/logging_category.h"
#include "ui/webtranscript/local_file_scheme_handler.h"
#include "ui/webtranscript/page_url_schemes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QVariant>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcTranscriptPageProfile, "TranscriptPageProfile", "CORVANE_UI_DEBUG")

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

// Runs first in every document of the page and of every frame in it (the agents' visualisations):
// the WebRTC interfaces are taken away, so no script there can open a peer connection. A frame can
// still reach a window of its own before this runs (a child frame made and used at once); the
// engine's WebRTC policy (TranscriptPageEngine) is what keeps such a connection off the network.
QWebEngineScript webRtcRemoval()
{
    QWebEngineScript script;
    script.setName(u"cv-no-webrtc"_s);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(u"(function () {\n"
                         "  \"use strict\";\n"
                         "  Object.getOwnPropertyNames(window).forEach(function (name) {\n"
                         "    if (/^(webkit)?RTC/.test(name)) { try { delete window[name]; } catch (e) {} }\n"
                         "  });\n"
                         "})();"_s);
    return script;
}

void removeWebRtc(QQuickWebEngineProfile *profile)
{
    // The profile's script collection has no public C++ type in this Qt; its QML methods serve.
    auto *scripts = profile->property("userScripts").value<QObject *>();
    if (!scripts || !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, webRtcRemoval())))
        qCWarning(lcTranscriptPageProfile) << "the profile takes no scripts: WebRTC stays in the page's scripts";
}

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
        removeWebRtc(profile);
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

} // namespace TranscriptPageProfile
