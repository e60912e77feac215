#include "transcript_page_fixture.h"

#include "ui/webtranscript/document_cache.h"
#include "wait_until.h"

#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)

using namespace Qt::StringLiterals;

TranscriptPageTest::TranscriptPageTest()
    : m_coordinator(std::make_unique<WebTranscriptCoordinator>())
    , m_view(std::make_unique<QQuickView>())
{
    DocumentCache::shared().clear();
    m_view->engine()->addImportPath(u"qrc:/"_s);
    m_view->setInitialProperties({ { u"coordinator"_s, QVariant::fromValue(m_coordinator.get()) } });
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(800, 600);
    m_view->setSource(QUrl(u"qrc:/Corvane/Ui/WebTranscript/WebTranscriptView.qml"_s));
    EXPECT_EQ(m_view->status(), QQuickView::Ready) << m_view->errors().value(0).toString().toStdString();
    m_view->show();
}

TranscriptPageTest::~TranscriptPageTest()
{
    m_view.reset();
    m_coordinator.reset();
}

void TranscriptPageTest::show(const WebTranscriptContent &content)
{
    m_coordinator->setContent(content);
    m_coordinator->updateNow();
    ASSERT_TRUE(waitForReady());
}

bool TranscriptPageTest::waitForReady()
{
    return waitUntil([&] { return m_coordinator->state().hasLoadedPage; }, std::chrono::seconds(30));
}

void TranscriptPageTest::click(const QString &selector)
{
    const QVariantList centre = evaluate(
        u"(function () { const r = document.querySelector(%1).getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s.arg(TranscriptDocument::scriptLiteral(selector)))
                                    .toList();
    ASSERT_EQ(centre.size(), 2) << selector.toStdString();
    const QPoint point = webView()->mapToScene(QPointF(centre[0].toDouble(), centre[1].toDouble())).toPoint();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, point);
}
