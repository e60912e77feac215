#include "ui/terrain/usage_token_terrain_page.h"

#include "model/uuid_text.h"
#include "ui/effects/web_view_accessibility.h"
#include "ui/terrain/terrain_page_document.h"
#include "ui/webtranscript/page_url_schemes.h"
#include "ui/webtranscript/transcript_page_profile.h"

#include <QUuid>

using namespace Qt::StringLiterals;

UsageTokenTerrainPage::UsageTokenTerrainPage(QObject *parent)
    : QObject(parent)
    , m_instance(UuidText::random())
{ }

UsageTokenTerrainPage::~UsageTokenTerrainPage()
{
    if (!m_token.isEmpty())
        TranscriptPageProfile::withdrawDocument(m_token);
}

void UsageTokenTerrainPage::setPeaksJson(const QString &json)
{
    if (json == m_peaksJson && !m_token.isEmpty())
        return;
    m_peaksJson = json;
    Q_EMIT peaksJsonChanged();
    QString html = TerrainPageDocument::html(m_peaksJson);
    if (html == m_lastLoadedHtml)
        return;
    m_lastLoadedHtml = std::move(html);
    // A new address per text: the view loads it, and a view handed the same text again keeps its page.
    if (!m_token.isEmpty())
        TranscriptPageProfile::withdrawDocument(m_token);
    ++m_documentCount;
    m_token = u"terrain-%1-%2"_s.arg(m_instance).arg(m_documentCount);
    TranscriptPageProfile::publishDocument(m_token, m_lastLoadedHtml);
    m_url = PageUrlSchemes::documentUrl(m_token);
    Q_EMIT urlChanged();
}

QQuickWebEngineProfile *UsageTokenTerrainPage::profile() const
{
    return TranscriptPageProfile::profile();
}

void UsageTokenTerrainPage::handleNavigationRequest(QWebEngineNavigationRequest *request) const
{
    if (!request)
        return;
    if (request->isMainFrame() && !m_url.isEmpty() && request->url().adjusted(QUrl::RemoveFragment) == m_url)
        request->accept();
    else
        request->reject();
}

void UsageTokenTerrainPage::keepDragsIn(QQuickItem *view)
{
    if (!view)
        return;
    const auto keep = [view] {
        for (QQuickItem *child : view->childItems())
            child->setKeepMouseGrab(true);
    };
    keep();
    connect(view, &QQuickItem::childrenChanged, this, keep);
}

void UsageTokenTerrainPage::showToAssistiveTechnology(QQuickItem *view) const
{
    WebViewAccessibility::adopt(view);
}
